/*
 * Lays toolbar items out in one row at their preferred sizes, skipping past divider bands the
 * toolbar supplies for the current width. The layout owns its items and deletes them. Width hints
 * add every visible item and a spacing after each; the minimum width is zero, so a narrow toolbar
 * cuts items instead of growing.
 */
#include "editor/toolbar/QJToolbarLayout.h"

#include <QWidget>

QJToolbarLayout::QJToolbarLayout(QWidget *parent, Bands bands) : QLayout(parent), m_bands(bands) {}

QJToolbarLayout::~QJToolbarLayout()
{
    qDeleteAll(m_items);
}

void QJToolbarLayout::addItem(QLayoutItem *item)
{
    m_items << item;
}

QLayoutItem *QJToolbarLayout::takeAt(int index)
{
    // An index out of range gives null, as QLayout expects.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize QJToolbarLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = margins.left() + margins.right();
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Margins 4 + 4, items 30 and 40 wide, spacing 6: width 8 + 36 + 46 = 90.
        width += item->sizeHint().width() + spacing();
        height = qMax(height, item->sizeHint().height());
    }
    return QSize(width, height + margins.top() + margins.bottom());
}

QSize QJToolbarLayout::minimumSize() const
{
    // The toolbar may be narrower than its items, which are then cut.
    return QSize(0, sizeHint().height());
}

void QJToolbarLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QPair<int, int>> bands = m_bands ? m_bands(rect.width()) : QList<QPair<int, int>>();
    int x = area.left();
    for (QLayoutItem *item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Bands lie in order along the row: one step past each crossed.
        for (const auto &[from, to] : bands) {
            // Any overlap counts. With band [100, 120), an item at 90 that is 20 wide reaches 110,
            // so it moves to 120 plus spacing.
            if (x < to && x + size.width() > from)
                x = to + spacing();
        }
        // Items taller than the row are clamped to it; shorter ones are centred.
        const int height = qMin(size.height(), area.height());
        item->setGeometry(QRect(x, area.top() + (area.height() - height) / 2, size.width(), height));
        x += size.width() + spacing();
    }
}
