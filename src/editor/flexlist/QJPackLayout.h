#pragma once

#include <QList>
#include <QRect>

// Where the items of one pack go: rows of 1 to 4 columns, flipped (y grows
// downwards from the pack's top). Items of static height are placed by row
// number; items of varying height each start below the item that ended the
// previous row, not below the row's tallest item, so a tall item beside short
// ones can overlap the next row: that is the list's long-standing look.
class QJPackLayout
{
public:
    // `heights` holds each item's height in display order.
    QJPackLayout(int columns, bool staticHeight, QList<int> heights);

    // A count below 1 would divide by zero and a count above 4 has no column
    // table: both lay out as one column.
    static int effectiveColumns(int columns);

    int columns() const { return m_columns; }
    int offsetForIndex(int index) const;
    // `packWidth` is the width of a one-column item.
    QRect frameForIndex(int index, int packWidth) const;
    // The height of the whole pack: 0 without items.
    int packHeight() const;

private:
    int m_columns;
    bool m_static;
    QList<int> m_heights;
};
