#pragma once

#include <QEasingCurve>
#include <QRect>

#include <functional>

class QWidget;

// Animation groups for the list's views: frame changes made inside a group
// with a duration run as animations of that duration, and those made outside
// any group, or inside a group of duration 0, happen at once. Groups nest; the
// innermost one counts. Main thread only.
class QJViewAnimation
{
public:
    static void group(double seconds, QEasingCurve::Type curve, const std::function<void()> &changes);
    static double currentDuration();

    // Moves and resizes the view; animated only inside a group with a
    // duration and when `animate` is true. A new frame replaces a running
    // animation of the view.
    static void setFrame(QWidget *view, const QRect &frame, bool animate = true);
    // Where the view is going: the end of its running animation, or its
    // geometry. Layout decisions read this, so a rebuild during an animation
    // sees the frames it asked for.
    static QRect frame(const QWidget *view);
};
