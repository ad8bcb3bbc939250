#pragma once

#include <QColor>
#include <QPushButton>

// The inspector's colour well: a push button's frame with the colour it holds
// filled inside as it is. The style's button face is shaded (a gradient or
// bevel), so a colour given to it as the button's background draws lighter
// or darker than the colour the page gets. No colour leaves the face empty.
class QJColorWell : public QPushButton
{
    Q_OBJECT

public:
    explicit QJColorWell(QWidget *parent = nullptr);

    void setColor(const QColor &colour);
    QColor color() const { return m_colour; }

    // The swatch's inset from the button's bounds: inside the frame's border.
    static constexpr int swatchInset = 4;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
