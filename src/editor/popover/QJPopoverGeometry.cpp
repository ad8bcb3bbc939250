/*
 * Pure rectangle arithmetic for the library popover, all in y-up screen coordinates, where y is
 * the bottom edge and topOf gives the top. Placement puts the content rectangle beside a target
 * according to the direction. The inset functions convert between the content and the frame that
 * includes the chrome. The height and drag rules keep a frame between the minimum and maximum
 * heights and inside the visible screen grown by the slack. The height helpers keep the top edge
 * fixed, so a frame grows or shrinks at its bottom.
 */
#include "editor/popover/QJPopoverGeometry.h"

#include <algorithm>

namespace {

qreal topOf(const QRectF &rect)
{
    return rect.y() + rect.height();
}

qreal clampHeight(qreal height)
{
    // Between 350 and 1500: a height of 200 becomes 350, and 2000 becomes 1500.
    return std::clamp(height, QJPopoverGeometry::minimumHeight, QJPopoverGeometry::maximumHeight);
}

// The visible screen frame grown by the slack at the top and the bottom.
QRectF withSlack(const QRectF &visible)
{
    return visible.adjusted(0, -QJPopoverGeometry::screenSlack, 0, QJPopoverGeometry::screenSlack);
}

} // namespace

QRectF QJPopoverGeometry::popoverRectForSize(QSizeF size, const QRectF &target, int direction)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal x = target.x();
    const qreal y = target.y();
    const qreal tw = target.width();
    const qreal th = target.height();
    switch (direction) {
    case Above:
        // Centred on the target and starting at its top edge.
        return QRectF(x + tw / 2 - w / 2, y + th, w, h);
    case RightOf:
        // 23 = 3 + 15 + 5: the tip's margin, the arrow and a corner.
        return QRectF(x + tw + 23, y - th - h + 75, w, h);
    case LeftOf:
        return QRectF(x - w - 23, y - th - h + 125, w, h);
    default:
        // 48 = 3 + 15 + 30.
        return QRectF(x + tw / 2 - w / 2, y - th - h - 48, w, h);
    }
}

QRectF QJPopoverGeometry::contentRectForFrameRect(const QRectF &frame)
{
    // Content sits 26 in from the left, right and bottom and 48 below the top: a 400 by 500 frame
    // at (0, 0) gives content at (26, 26) that is 348 by 426.
    return QRectF(frame.x() + sideInset, frame.y() + sideInset, frame.width() - 2 * sideInset,
                  frame.height() - sideInset - topInset);
}

QRectF QJPopoverGeometry::frameRectForContentRect(const QRectF &content)
{
    return QRectF(content.x() - sideInset, content.y() - sideInset, content.width() + 2 * sideInset,
                  content.height() + sideInset + topInset);
}

QRectF QJPopoverGeometry::withHeightFixedPosition(const QRectF &frame, qreal height)
{
    // Keeps the top: a frame at y 100 with height 400 (top 500) given height 350 moves to y 150.
    return QRectF(frame.x(), topOf(frame) - height, frame.width(), height);
}

QRectF QJPopoverGeometry::checkHeight(const QRectF &frame, const std::optional<QRectF> &visibleScreen)
{
    QRectF result = withHeightFixedPosition(frame, clampHeight(frame.height()));
    if (!visibleScreen) {
        // Without a screen, a short frame is raised to 500; e.g. the minimum of 350 becomes 500.
        if (result.height() < screenlessHeight)
            result = withHeightFixedPosition(result, screenlessHeight);
        return withHeightFixedPosition(result, clampHeight(result.height()));
    }
    const QRectF &visible = *visibleScreen;
    // Leaves 150 of the screen's height free: a visible height of 700 allows at most 550.
    if (result.height() > visible.height() - screenMargin)
        result = withHeightFixedPosition(result, visible.height() - screenMargin);
    // A frame whose top lies above the screen's top moves down until the two tops meet.
    if (result.y() > topOf(visible) - result.height())
        result.moveTo(result.x(), topOf(visible) - result.height());
    // When the bottom lies below the screen, the height is cut to the part on screen, but not
    // below 350; e.g. a top at 400 over a screen starting at 100 leaves 300, which becomes 350.
    if (result.y() < visible.y()) {
        const qreal shown = topOf(result) - visible.y();
        result = withHeightFixedPosition(result, shown > minimumHeight ? shown : minimumHeight);
    }
    // The final clamp overrides the screen rules: on a screen 400 high the margin allows 250,
    // which comes back as 350.
    return withHeightFixedPosition(result, clampHeight(result.height()));
}

QRectF QJPopoverGeometry::restrictedMoveFrameFromFrame(const QRectF &frame, const QRectF &downFrame,
                                                       const std::optional<QRectF> &visibleScreen)
{
    const qreal downHeight = downFrame.height();
    // The requested y is the dragged bottom; the top is that bottom plus the height at the press.
    qreal top = frame.y() + downHeight;
    if (visibleScreen) {
        const QRectF bounds = withSlack(*visibleScreen);
        // The top is held between the grown screen's top and its bottom plus the press height.
        top = std::max(std::min(top, topOf(bounds)), bounds.y() + downHeight);
    }
    // A move keeps the press height and only raises it when it is below 350.
    const qreal height = std::max(downHeight, minimumHeight);
    return QRectF(frame.x(), top - height, downFrame.width(), height);
}

QRectF QJPopoverGeometry::restrictedResizeFrameFromFrame(const QRectF &frame, const QRectF &downFrame,
                                                         const std::optional<QRectF> &visibleScreen)
{
    // A resize keeps the press frame's top, x and width; only the height is taken from the
    // requested frame.
    qreal top = topOf(downFrame);
    qreal height = std::max(frame.height(), minimumHeight);
    if (visibleScreen) {
        const QRectF bounds = withSlack(*visibleScreen);
        top = std::min(top, topOf(bounds));
        // The height cannot reach below the grown screen's bottom, even if that leaves it under
        // 350.
        height = std::min(height, top - bounds.y());
    }
    height = std::max<qreal>(height, 1);
    return QRectF(downFrame.x(), top - height, downFrame.width(), height);
}

QPointF QJPopoverGeometry::originUnderButton(const QRectF &button, QSizeF popover)
{
    // e.g. a 40 by 20 button at (100, 500) and a 300 by 400 popover give (-30, 75).
    const float x = static_cast<float>(button.x() + button.width() / 2 - popover.width() / 2);
    const float y = static_cast<float>(button.y() + button.height() / 2 - popover.height() - 35);
    return QPointF(x, y);
}
