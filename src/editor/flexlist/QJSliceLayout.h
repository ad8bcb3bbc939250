#pragma once

#include <QRect>

// The geometry of one library tile for a column count. The tile's parts are
// described bottom-up (y-up, each placed by its lower-left corner) and handed
// out here already converted to the widget's top-down coordinates:
// y_top = height of the enclosing rectangle - y - height.
//
// The background holds the title, the subtitle and the icon, so their
// rectangles are relative to the background; the badge's is relative to the
// icon and reaches past its corner, as drawn.
class QJSliceLayout
{
public:
    enum class TitleAlignment { Left, Centre };

    // 1, 3 and 4 columns have layouts of their own; no count or any other
    // count keeps the tile's initial geometry.
    static QJSliceLayout forColumns(int columns);
    static QJSliceLayout initial();

    int tileHeight = 58;
    // The background inside the tile.
    QRect background;
    bool titleShown = true;
    bool subtitleShown = true;
    QRect title;
    QRect subtitle;
    QRect icon;
    TitleAlignment titleAlignment = TitleAlignment::Left;

    static QRect badge() { return flipped(QRect(40, 38, 13, 13), iconSize); }
    static constexpr int iconSize = 50;

    // A y-up rectangle inside a box of that height, top-down.
    static QRect flipped(const QRect &yUp, int boxHeight)
    {
        return QRect(yUp.x(), boxHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height());
    }
};
