/*
 * Places a pack's items from their heights. The column count picks x and width from a fixed table,
 * and the row offset comes from the items' heights.
 */
#include "editor/flexlist/QJPackLayout.h"

namespace {

// x and width of each column for 2, 3 and 4 columns.
struct Column
{
    int x;
    int width;
};
const QList<Column> twoColumns{{0, 116}, {117, 116}};
const QList<Column> threeColumns{{0, 95}, {95, 95}, {190, 95}};
const QList<Column> fourColumns{{0, 71}, {71, 71}, {142, 71}, {213, 71}};

} // namespace

QJPackLayout::QJPackLayout(int columns, bool staticHeight, QList<int> heights)
    : m_columns(effectiveColumns(columns)), m_static(staticHeight), m_heights(std::move(heights))
{
}

int QJPackLayout::effectiveColumns(int columns)
{
    return columns < 1 || columns > 4 ? 1 : columns;
}

int QJPackLayout::offsetForIndex(int index) const
{
    // Index 0 and any index outside the heights start at the top.
    if (index < 1 || index >= m_heights.size())
        return 0;
    // Static items use their own height times their row: with 3 columns, index 4 is row 1, at 1 *
    // height.
    if (m_static)
        return index / m_columns * m_heights.at(index);
    int offset = 0;
    // Each time a row begins, the height of the item just before it is added. With 2 columns and
    // heights 10, 30, 20, index 2 starts at 30.
    for (int i = 1; i <= index; ++i) {
        if (i % m_columns == 0)
            offset += m_heights.at(i - 1);
    }
    return offset;
}

QRect QJPackLayout::frameForIndex(int index, int packWidth) const
{
    const int height = index >= 0 && index < m_heights.size() ? m_heights.at(index) : 0;
    const QList<Column> *table = m_columns == 2 ? &twoColumns : m_columns == 3 ? &threeColumns
                                                : m_columns == 4 ? &fourColumns : nullptr;
    // One column has no table, so the item fills packWidth from x 0.
    const Column column = table ? table->at(index % m_columns) : Column{0, packWidth};
    return QRect(column.x, offsetForIndex(index), column.width, height);
}

int QJPackLayout::packHeight() const
{
    if (m_heights.isEmpty())
        return 0;
    const int last = int(m_heights.size()) - 1;
    return offsetForIndex(last) + m_heights.at(last);
}
