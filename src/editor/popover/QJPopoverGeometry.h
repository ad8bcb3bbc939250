#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The arithmetic of a library popover: where its content goes around a
// target, the chrome's insets, and the height, move and resize rules. Every
// rectangle is y-up, in screen coordinates measured from the primary screen's
// bottom edge (x, y is the bottom-left corner); a visible screen frame of none
// means there is no screen at all.
class QJPopoverGeometry
{
public:
    // Where the arrow points from.
    enum Direction { Below = 0, LeftOf = 1, Above = 2, RightOf = 3, Detached = 9 };

    static constexpr qreal sideInset = 26;    // content to frame: left, right, bottom (8 + 15 + 3)
    static constexpr qreal topInset = 48;     // content to frame top: the title strip
    static constexpr qreal minimumHeight = 350;
    static constexpr qreal maximumHeight = 1500;
    static constexpr qreal screenMargin = 150;
    static constexpr qreal screenSlack = 15;
    static constexpr qreal resizeBand = 40;
    // Without a screen the height rules raise a frame to this much.
    static constexpr qreal screenlessHeight = 500;

    // The content rectangle of a content size around a target; any direction
    // other than left of, above and right of places it below.
    static QRectF popoverRectForSize(QSizeF size, const QRectF &target, int direction);
    static QRectF contentRectForFrameRect(const QRectF &frame);
    static QRectF frameRectForContentRect(const QRectF &content);

    // The frame with a new height and its top-left corner where it was.
    static QRectF withHeightFixedPosition(const QRectF &frame, qreal height);
    // The frame after the height rules against the visible screen frame; it
    // may move down when its top lies above the screen's.
    static QRectF checkHeight(const QRectF &frame, const std::optional<QRectF> &visibleScreen);

    // A requested frame of a move or resize drag started at downFrame, held
    // within the visible screen frame grown by the slack above and below.
    // Without a screen nothing is clamped; a height is never below 1.
    static QRectF restrictedMoveFrameFromFrame(const QRectF &frame, const QRectF &downFrame,
                                               const std::optional<QRectF> &visibleScreen);
    static QRectF restrictedResizeFrameFromFrame(const QRectF &frame, const QRectF &downFrame,
                                                 const std::optional<QRectF> &visibleScreen);
    // A press this high above the window's bottom edge resizes; higher up it moves.
    static bool pressResizes(qreal windowY) { return windowY < resizeBand; }

    // The frame origin that centres a popover of the given size under a
    // button, its top edge 35 below the button's centre, in single precision.
    static QPointF originUnderButton(const QRectF &button, QSizeF popover);
};
