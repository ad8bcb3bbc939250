/*
 * Turns a y-up table of tile parts into top-down rectangles for each column count. fromTable flips
 * every part against the tile height.
 */
#include "editor/flexlist/QJSliceLayout.h"

namespace {

// One row of the layout table, y-up.
QJSliceLayout fromTable(int height, int width, QRect title, bool titleShown, QRect subtitle, bool subtitleShown,
                        QPoint icon, QJSliceLayout::TitleAlignment alignment)
{
    QJSliceLayout layout;
    layout.tileHeight = height;
    // The background fills the whole tile here, so flipping against the tile height also flips
    // against the background.
    layout.background = QRect(0, 0, width, height);
    layout.title = QJSliceLayout::flipped(title, height);
    layout.titleShown = titleShown;
    layout.subtitle = QJSliceLayout::flipped(subtitle, height);
    layout.subtitleShown = subtitleShown;
    // One column: the icon at y 4, 50 high, in a 58 tile lands at 58 - 4 - 50 = 4.
    layout.icon = QJSliceLayout::flipped(QRect(icon, QSize(QJSliceLayout::iconSize, QJSliceLayout::iconSize)), height);
    layout.titleAlignment = alignment;
    return layout;
}

} // namespace

QJSliceLayout QJSliceLayout::initial()
{
    // Every part at the background's corner with its initial bounds: a
    // 150 x 50 background at the bottom of a 58-point tile.
    QJSliceLayout layout;
    layout.tileHeight = 58;
    // The background flips to y 8, at the tile's bottom, while the other parts stay at its origin
    // unflipped.
    layout.background = flipped(QRect(0, 0, 150, 50), 58);
    layout.title = QRect(0, 0, 150, 50);
    layout.subtitle = QRect(0, 0, 150, 50);
    layout.icon = QRect(0, 0, iconSize, iconSize);
    return layout;
}

QJSliceLayout QJSliceLayout::forColumns(int columns)
{
    switch (columns) {
    case 1:
        return fromTable(58, 286, QRect(61, 35, 220, 17), true, QRect(61, 5, 220, 30), true, QPoint(4, 4),
                         TitleAlignment::Left);
    case 3:
        return fromTable(75, 95, QRect(5, 3, 85, 17), true, QRect(0, 0, 150, 50), false, QPoint(22, 22),
                         TitleAlignment::Centre);
    case 4:
        return fromTable(58, 71, QRect(0, 0, 150, 50), false, QRect(0, 0, 150, 50), false, QPoint(10, 5),
                         TitleAlignment::Left);
    // Two columns land here as well, so a two-column pack keeps the initial tile.
    default:
        return initial();
    }
}
