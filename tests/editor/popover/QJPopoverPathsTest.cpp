/*
 * Tests the shapes drawn for the popover in y-up coordinates: where the arrow's tip and base
 * corners sit for each direction, the outline carrying that arrow, the highlight band at the top,
 * and the rounded rectangle they are built from. Paths are compared by their segments, where a
 * corner has a centre, radius and angles, and a line has an end point. toPainterPath is given the
 * height to convert to Qt's y-down space, so a point at y 521 ends 3 from the top.
 */
#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPaths.h"
#include "editor/views/QJRoundRect.h"

#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

using Segment = QJBezierPath::Segment;

TEST(QJPopoverPaths, ArrowPointsInEveryDirection)
{
    const QSizeF frame(341, 524);
    const struct
    {
        int direction;
        QPointF tip, left, right;
    } cases[] = {
        {0, {170.5, 521}, {155.5, 506}, {185.5, 506}},
        {1, {338, 419}, {323, 434}, {323, 404}},
        {2, {170.5, 3}, {185.5, 18}, {155.5, 18}},
        {3, {3, 419}, {18, 404}, {18, 434}},
        {9, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        const QPointF tip = QJPopoverPaths::pointTipWithFrame(frame, c.direction);
        EXPECT_EQ(tip, c.tip) << c.direction;
        EXPECT_EQ(QJPopoverPaths::pointLeftBaseWithTip(tip, c.direction), c.left) << c.direction;
        EXPECT_EQ(QJPopoverPaths::pointRightBaseWithTip(tip, c.direction), c.right) << c.direction;
    }
}

// The lines of a path: its arrow, if any.
QList<QPointF> linesOf(const QJBezierPath &path)
{
    QList<QPointF> points;
    // Only Line segments count; the rounded corners and the Close segment are skipped, so the
    // result is the arrow's three points or nothing.
    for (const Segment &segment : path.segments()) {
        if (segment.kind == Segment::Line)
            points.append(segment.point);
    }
    return points;
}

TEST(QJPopoverPaths, TheOutlineCarriesItsArrowOnTheRightSide)
{
    const QRectF bounds(0, 0, 341, 524);
    // Detached: the rounded outline alone, 18 inside the bounds.
    const QJBezierPath plain = QJPopoverPaths::pathWithPoint(QJPopoverGeometry::Detached, bounds);
    EXPECT_TRUE(linesOf(plain).isEmpty());
    // The outline is inset 18 on every side, 341 - 36 = 305 by 524 - 36 = 488, with corners of
    // radius 5.
    EXPECT_EQ(plain.segments(), QJRoundRect::roundRect(QRectF(18, 18, 305, 488), 5).segments());

    // Below its target: the tip at (w/2, h-3), a 30-wide base on the outline's top edge.
    const QJBezierPath below = QJPopoverPaths::pathWithPoint(QJPopoverGeometry::Below, bounds);
    EXPECT_EQ(linesOf(below), (QList<QPointF>{{185.5, 506}, {170.5, 521}, {155.5, 506}}));
    EXPECT_EQ(below.toPainterPath(524).boundingRect(), QRectF(18, 3, 305, 503)) << "the tip reaches 3 from the top";

    // Each arrow follows the corner that starts its side, going round from bottom-left.
    const struct
    {
        int direction;
        qreal cornerBefore;
    } sides[] = {{0, 0}, {1, 270}, {2, 180}, {3, 90}};
    for (const auto &side : sides) {
        const QList<Segment> segments = QJPopoverPaths::pathWithPoint(side.direction, bounds).segments();
        // Eight segments are four corners, the arrow's three line points and the closing segment.
        ASSERT_EQ(segments.size(), 8) << side.direction;
        qsizetype firstLine = 0;
        while (segments[firstLine].kind != Segment::Line)
            ++firstLine;
        // The segment just before the first line is the corner that leads into the arrow's side.
        EXPECT_EQ(segments[firstLine - 1].startAngle, side.cornerBefore) << side.direction;
        EXPECT_EQ(segments.last().kind, Segment::Close);
    }
}

TEST(QJPopoverPaths, TheHighlightIsTheTopBandOfTheOutline)
{
    const QRectF bounds(0, 0, 341, 524);
    const QJBezierPath up = QJPopoverPaths::highlightWithPoint(QJPopoverGeometry::Below, bounds);
    ASSERT_GE(up.segments().size(), 2);
    // The band starts at 506 - 15 = 491, 15 under the outline's top edge, with a square corner of
    // radius 0.
    EXPECT_EQ(up.segments()[0].point, QPointF(18, 491));
    EXPECT_EQ(up.segments()[1].point, QPointF(323, 491));
    EXPECT_EQ(up.segments()[0].radius, 0);
    EXPECT_EQ(linesOf(up).size(), 3);
    // In y-down space the 15-high band plus the 15-high arrow gives 30, reaching 3 from the top.
    EXPECT_EQ(up.toPainterPath(524).boundingRect(), QRectF(18, 3, 305, 30));
    const QJBezierPath side = QJPopoverPaths::highlightWithPoint(QJPopoverGeometry::LeftOf, bounds);
    EXPECT_TRUE(linesOf(side).isEmpty()) << "only an arrow pointing up shows in the band";
    // Without an arrow on the top edge the band is just 15 high at the outline's inset.
    EXPECT_EQ(side.toPainterPath(524).boundingRect(), QRectF(18, 18, 305, 15));
}

TEST(QJRoundRect, TheRadiusIsLimitedToHalfTheSmallerSide)
{
    // A radius of 3 on a 4-high rectangle is cut to 2, half the smaller side.
    const QJBezierPath thin = QJRoundRect::roundRect(QRectF(10, 20, 30, 4), 3);
    ASSERT_EQ(thin.segments().size(), 5);
    // The corner centres sit 2 inside the corners, so the two on the same side share a centre
    // where the height is only 4.
    const QPointF centres[] = {{12, 22}, {38, 22}, {38, 22}, {12, 22}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(thin.segments()[i].radius, 2);
        EXPECT_EQ(thin.segments()[i].point, centres[i]);
    }
    // Converting with height 100 flips y 20 to 24 into 76 to 80.
    EXPECT_EQ(thin.toPainterPath(100).boundingRect(), QRectF(10, 76, 30, 4)) << "it touches all four edges";

    // Radius 0: the plain rectangle, its corners as points.
    const QJBezierPath square = QJRoundRect::roundRect(QRectF(0, 0, 50, 26), 0);
    const QPointF corners[] = {{0, 0}, {50, 0}, {50, 26}, {0, 26}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square.segments()[i].radius, 0);
        EXPECT_EQ(square.segments()[i].point, corners[i]);
    }
    EXPECT_TRUE(square.toPainterPath(26).contains(QPointF(0.2, 0.2)));

    // The second corner, the bottom-right in y-up coordinates, turns from 270 to 360 degrees.
    const QJBezierPath round = QJRoundRect::roundRect(QRectF(0, 0, 100, 100), 3);
    EXPECT_EQ(round.segments()[1].startAngle, 270);
    EXPECT_EQ(round.segments()[1].endAngle, 360);
    EXPECT_FALSE(round.toPainterPath(100).contains(QPointF(0.3, 0.3))) << "the corner is cut";
    EXPECT_TRUE(round.toPainterPath(100).contains(QPointF(3, 0.5)));
}

} // namespace
