/*
 * Maps between the switch's three 40-wide zones, the knob's x and the modes 1 to 3.
 */
#include "editor/navbar/QJSlideRules.h"

#include <algorithm>

std::optional<QPointF> QJSlideRules::knobOrigin(int mode)
{
    if (mode < 1 || mode > 3)
        return std::nullopt;
    // Mode 2 puts the knob at x 40, mode 3 at x 80.
    return QPointF((mode - 1) * knobWidth, knobBottom);
}

int QJSlideRules::modeForTrackClick(qreal x)
{
    if (x < 40)
        return 1;
    return x < 80 ? 2 : 3;
}

qreal QJSlideRules::clampKnobX(qreal x)
{
    // 80 is the last x at which the 40-wide knob still fits in the 120-wide track.
    return std::clamp<qreal>(x, 0, maximumKnobX);
}

int QJSlideRules::modeForKnobRelease(qreal x)
{
    if (x < 20)
        return 1;
    return x > 60 ? 3 : 2;
}

QJSlideRules::Icon QJSlideRules::iconForKnobX(qreal x)
{
    if (x < 20)
        return Left;
    return x < 60 ? Middle : Right;
}
