#pragma once

#include "editor/flexlist/QJView.h"

class QJGroupViewController;
class QToolButton;

// One group's header band (a disclosure triangle and the title) above its
// pack. A press anywhere in the 24-point band, not only on the triangle,
// opens or closes the group when released.
class QJGroupView : public QJView
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 24;

    explicit QJGroupView(const QRect &frame, QWidget *parent = nullptr);

    bool disclosed() const;
    // Sets the triangle without telling the controller.
    void setDisclosed(bool open);
    // The triangle was clicked: the controller hears the new state.
    void toggleDisclose();
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QToolButton *disclosureButton() const { return m_disclosureButton; }

    // The header's colours and title font, made once for the process.
    static const QColor &bottomDefaultOutlineColor();
    static const QColor &topDefaultOutlineColor();
    static const QFont &titleFont();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolButton *m_disclosureButton;
    QString m_title;
};
