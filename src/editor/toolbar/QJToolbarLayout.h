#pragma once

#include <QLayout>
#include <QList>
#include <QPair>

// The toolbar's row: the items side by side from the left at their preferred
// widths, centred in the height, each moved past any divider band it would
// cross, so that no band is drawn over a button. What does not fit is cut at
// the right edge. The bands come from the toolbar, which draws them.
class QJToolbarLayout : public QLayout
{
public:
    // The columns [from, to) the toolbar draws over at a width.
    using Bands = QList<QPair<int, int>> (*)(int width);

    QJToolbarLayout(QWidget *parent, Bands bands);
    ~QJToolbarLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> m_items;
    Bands m_bands;
};
