/*
 * Tests QJPreviewLookup against PreviewPage, a fixture holding a mirror of the preview's elements.
 * A point maps first to the deepest element, then climbs to a node and to a slice. Nodes map back
 * to their inner, outer and mez elements and to boxes. Attribute climbs match whole values only.
 * Points go through PreviewPage::at, and "-" reads as no node.
 */
#include "editor/controllers/QJPreviewLookup.h"

#include "editor/QJEditorTestPage.h"

#include <gtest/gtest.h>

namespace {

TEST(QJPreviewLookup, PointsToNodes)
{
    PreviewPage page;
    const struct
    {
        double x, y;
        const char *node, *slice;
    } cases[] = {
        {50, 50, "a1", "A"},
        {500, 200, "Acont", "A"}, // an empty container area answers the container
        {5, 5, "-", "A"},         // the block's margin: no element
        {100, 320, "col1", "B"},
        {700, 500, "col2", "Cols"},
        {410, 310, "-", "D"},     // the element's uid names no node
        {510, 310, "col2", "D"},  // "Node" is not "node"
        {100, 1000, "-", "root"},
        {900, 10, "-", "-"},
    };
    // Each point is checked for both its node and its slice; the coordinates label a failing row.
    for (const auto &c : cases) {
        const QPointF point = PreviewPage::at(c.x, c.y);
        EXPECT_EQ(TestPage::nameOf(page.lookup.nodeAtPoint(point)), c.node) << c.x << "," << c.y;
        EXPECT_EQ(TestPage::nameOf(page.lookup.sliceAtPoint(point)), c.slice) << c.x << "," << c.y;
    }
    // The raw element is the deepest one, before any climb.
    EXPECT_EQ(page.lookup.rawDOMNodeAtPoint(PreviewPage::at(5, 5))->id, page.mez("A"));
}

TEST(QJPreviewLookup, AttributeClimbsCompareWholeValues)
{
    PreviewPage page;
    // A delta replaces A's mez element with one whose class is the two words "mez selected". This
    // shows the class climb compares the whole attribute, not one word of it.
    QJsonObject delta{{"kind", "delta"},
                      {"generation", 99},
                      {"scroll", QJsonArray{0, 200}},
                      {"contentSize", QJsonArray{1000, 2000}},
                      {"viewport", QJsonArray{1000, 600}},
                      {"elements", QJsonArray{QJsonObject{{"id", page.mez("A")},
                                                          {"uid", "A"},
                                                          {"class", "mez selected"},
                                                          {"parent", page.outer("A")},
                                                          {"box", QJsonArray{0, 0, 800, 300}},
                                                          {"order", 2}}}}};
    page.mirror.applySnapshot(delta);
    const auto frame = page.lookup.rawDOMNodeAtPoint(PreviewPage::at(5, 5));
    EXPECT_EQ(page.lookup.parentOfNodeWithClassName(frame, "mez selected")->id, page.mez("A"));
    // Just "mez" fails, even though it is one word of that class.
    EXPECT_FALSE(page.lookup.parentOfNodeWithClassName(frame, "mez"));
    EXPECT_EQ(page.lookup.parentOfNodeWithProperty(frame, "uid", "root")->id, page.outer("root"));
    EXPECT_EQ(page.lookup.parentOfNodeWithProperty(frame, "id", page.outer("A"))->id, page.outer("A"));
    // An empty value, or an attribute no element carries, finds nothing; a null start returns
    // null.
    EXPECT_FALSE(page.lookup.parentOfNodeWithProperty(frame, "tag", ""));
    EXPECT_FALSE(page.lookup.parentOfNodeWithProperty(frame, "style", "x"));
    EXPECT_FALSE(page.lookup.parentOfNodeWithProperty(std::nullopt, "tag", "slice"));
}

TEST(QJPreviewLookup, NodesToElementsAndBoxes)
{
    PreviewPage page;
    EXPECT_EQ(page.lookup.domNodeForNode(page.node("a1"))->id, page.inner("a1"));
    EXPECT_EQ(page.lookup.outerDOMNodeForNode(page.node("A"))->id, page.outer("A"));
    EXPECT_EQ(page.lookup.mezDOMNodeForNode(page.node("A"))->id, page.mez("A"));
    EXPECT_EQ(page.lookup.boxForNode(page.node("a1")), QRectF(20, 20, 300, 100));
    // F has no box in the mirror, and a null node gets the same empty rectangle.
    EXPECT_EQ(page.lookup.boxForNode(page.node("F")), QRectF());
    EXPECT_EQ(page.lookup.boxForNode(nullptr), QRectF());
    EXPECT_FALSE(page.lookup.domNodeForElementId("missing"));

    // Without a mirror, node-to-element and point lookups return none.
    page.lookup.setMirror(nullptr);
    EXPECT_FALSE(page.lookup.domNodeForNode(page.node("a1")));
    EXPECT_EQ(TestPage::nameOf(page.lookup.sliceAtPoint(PreviewPage::at(50, 50))), "-");
}

TEST(QJPreviewLookup, SearchesFromPoints)
{
    PreviewPage page;
    // At a1's point the nearest free container is Acont.
    EXPECT_EQ(TestPage::nameOf(page.lookup.firstFreeContainerAtPoint(PreviewPage::at(50, 50))), "Acont");
    // No element under the margin: the block's free container is the page.
    EXPECT_EQ(TestPage::nameOf(page.lookup.firstFreeContainerAtPoint(PreviewPage::at(5, 5))), "root");
    // Only a node above the hit answers: root gives its child Cols, while A, which is not on that
    // path, gives none.
    EXPECT_EQ(TestPage::nameOf(page.lookup.childOfNodeAtPoint(page.root, PreviewPage::at(100, 320))), "Cols");
    EXPECT_EQ(TestPage::nameOf(page.lookup.childOfNodeAtPoint(page.node("A"), PreviewPage::at(100, 320))), "-");

    auto a1 = std::static_pointer_cast<FakeElement>(page.node("a1"));
    // a1 answers only once it is replaceable, and locking its block A hides it again.
    EXPECT_EQ(TestPage::nameOf(page.lookup.replaceableNodeAtPoint(PreviewPage::at(50, 50))), "-");
    a1->replaceable = true;
    EXPECT_EQ(TestPage::nameOf(page.lookup.replaceableNodeAtPoint(PreviewPage::at(50, 50))), "a1");
    page.node("A")->setLocked(true);
    EXPECT_EQ(TestPage::nameOf(page.lookup.replaceableNodeAtPoint(PreviewPage::at(50, 50))), "-");
}

} // namespace
