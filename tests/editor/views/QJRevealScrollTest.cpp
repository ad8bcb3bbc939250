/*
 * Tables where the reveal scroll places the view to show a block. A block wholly in view, or one
 * too tall to fit whose top is already in view, leaves the scroll alone. A block below the view
 * that fits is raised until its bottom plus the margin meets the viewport's bottom; any other
 * block is moved until its top minus the margin meets the viewport's top.
 */
#include "editor/views/QJRevealScroll.h"

#include <gtest/gtest.h>

namespace {

// A view 600 high at 1,000 on a document 5,000 high.
TEST(QJRevealScroll, ScrollsOnlyWhenTheBlockIsOutOfSight)
{
    const QSizeF viewport(800, 600);
    const QSizeF contents(800, 5000);
    const QPointF scroll(0, 1000);
    const struct
    {
        const char *name;
        QRectF box;
        double y;
    } cases[] = {
        {"whole in view", QRectF(0, 1100, 800, 100), 1000},
        {"top in view, long", QRectF(0, 1200, 800, 2000), 1000},
        {"below, short: ends above the bottom", QRectF(0, 3000, 800, 100), 3100 + QJRevealScroll::margin - 600},
        {"just under the bottom edge", QRectF(0, 1550, 800, 100), 1650 + QJRevealScroll::margin - 600},
        {"below, tall: starts below the top", QRectF(0, 3000, 800, 900), 3000 - QJRevealScroll::margin},
        {"above: starts below the top", QRectF(0, 400, 800, 100), 400 - QJRevealScroll::margin},
        {"at the document's top", QRectF(0, 5, 800, 100), 0},
        {"at the document's end", QRectF(0, 4950, 800, 50), 4400},
    };
    // Results are clamped to the document: the last row would pass the largest scroll, 5000 − 600
    // = 4400, and the row at the document's top stops at 0.
    for (const auto &c : cases)
        EXPECT_EQ(QJRevealScroll::scrollPointShowing(c.box, scroll, viewport, contents), QPointF(0, c.y)) << c.name;
}

} // namespace
