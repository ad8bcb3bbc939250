#pragma once

#include <QPointF>

#include <optional>

// The view-mode switch's arithmetic, in its own y-up coordinates: a track
// 120 wide with three 40-wide zones for the modes 1, 2 and 3, and a knob 40
// by 24 that stands on one of them.
class QJSlideRules
{
public:
    enum Icon { Left, Middle, Right };

    static constexpr qreal knobWidth = 40;
    static constexpr qreal knobHeight = 24;
    static constexpr qreal knobBottom = 1;
    static constexpr qreal maximumKnobX = 80;

    // The knob's origin for the modes 1, 2 and 3; none for any other value,
    // where the knob stays where it is.
    static std::optional<QPointF> knobOrigin(int mode);
    // The mode stored for a requested one: 0 becomes 1, the rest is kept.
    static int storedIndex(int mode) { return mode == 0 ? 1 : mode; }
    static int modeForTrackClick(qreal x);
    static qreal clampKnobX(qreal x);
    // The mode a release of the knob at x chooses.
    static int modeForKnobRelease(qreal x);
    // The icon the knob shows at x. At 60 it already shows the right one
    // while a release there still chooses mode 2.
    static Icon iconForKnobX(qreal x);
};
