/*
 * Checks the searches in QJNodeSearches by giving each one a start node and naming the node it
 * should return. Most cases run on ColumnsPage, a shared fixture tree, from tables of rows. "-"
 * stands for no node on either side: as a start it passes a null node, and as a result it is what
 * TestPage::nameOf prints for null. Together the tables cover selectable containers, parents,
 * children and siblings, drag and free-container climbs, slices, tag climbs, uid lookups and the
 * child of a node on the path to another.
 */
#include "editor/controllers/QJNodeSearches.h"

#include "editor/QJEditorTestPage.h"

#include <gtest/gtest.h>

namespace {

using Search = std::shared_ptr<QJNode> (*)(const std::shared_ptr<QJNode> &);

TEST(QJNodeSearches, SearchesOverColumnsAndLocks)
{
    ColumnsPage page;
    // Where a node is its own answer, as B for selectableContainerOf or draggableParentOf, the
    // search starts at the node itself and not at its parent. E sits inside the locked block L, so
    // selectableContainerOf stops at L, while firstFreeContainerOfNode goes on to root.
    const struct
    {
        const char *search;
        Search function;
        const char *from, *expected;
    } cases[] = {
        {"selectableContainerOf", QJNodeSearches::selectableContainerOf, "a1", "A"},
        {"selectableContainerOf", QJNodeSearches::selectableContainerOf, "B", "B"},
        {"selectableContainerOf", QJNodeSearches::selectableContainerOf, "col2", "Cols"},
        {"selectableContainerOf", QJNodeSearches::selectableContainerOf, "E", "L"},
        {"selectableContainerOf", QJNodeSearches::selectableContainerOf, "-", "-"},
        {"selectableParentOf", QJNodeSearches::selectableParentOf, "B", "Cols"},
        {"selectableParentOf", QJNodeSearches::selectableParentOf, "A", "root"},
        {"selectableParentOf", QJNodeSearches::selectableParentOf, "root", "-"},
        {"selectableChildOf", QJNodeSearches::selectableChildOf, "root", "A"},
        {"selectableChildOf", QJNodeSearches::selectableChildOf, "Cols", "B"},
        {"selectableChildOf", QJNodeSearches::selectableChildOf, "A", "-"},
        {"selectableChildOf", QJNodeSearches::selectableChildOf, "L", "-"},
        {"selectableChildOf", QJNodeSearches::selectableChildOf, "F", "-"},
        {"selectableNextSiblingOf", QJNodeSearches::selectableNextSiblingOf, "B", "C"},
        {"selectableNextSiblingOf", QJNodeSearches::selectableNextSiblingOf, "C", "-"},
        {"selectableNextSiblingOf", QJNodeSearches::selectableNextSiblingOf, "Cols", "L"},
        {"selectablePrevSiblingOf", QJNodeSearches::selectablePrevSiblingOf, "F", "L"},
        {"selectablePrevSiblingOf", QJNodeSearches::selectablePrevSiblingOf, "A", "-"},
        {"selectablePrevSiblingOf", QJNodeSearches::selectablePrevSiblingOf, "root", "-"},
        {"draggableParentOf", QJNodeSearches::draggableParentOf, "a1", "A"},
        {"draggableParentOf", QJNodeSearches::draggableParentOf, "B", "B"},
        {"draggableParentOf", QJNodeSearches::draggableParentOf, "root", "-"},
        {"firstFreeContainerOfNode", QJNodeSearches::firstFreeContainerOfNode, "a1", "Acont"},
        {"firstFreeContainerOfNode", QJNodeSearches::firstFreeContainerOfNode, "D", "col2"},
        // Inside a locked block the search climbs past it.
        {"firstFreeContainerOfNode", QJNodeSearches::firstFreeContainerOfNode, "E", "root"},
        {"firstFreeContainerOfNode", QJNodeSearches::firstFreeContainerOfNode, "-", "-"},
        {"sliceOfNode", QJNodeSearches::sliceOfNode, "a1", "A"},
        {"sliceOfNode", QJNodeSearches::sliceOfNode, "col1", "Cols"},
        {"sliceOfNode", QJNodeSearches::sliceOfNode, "root", "-"},
    };
    // The message names the search and its start, so a failing row can be found.
    for (const auto &c : cases) {
        EXPECT_EQ(TestPage::nameOf(c.function(page.node(c.from))), QString::fromLatin1(c.expected))
            << c.search << "(" << c.from << ")";
    }
}

TEST(QJNodeSearches, SelectableChildTriesSiblingsBeforeDepth)
{
    TestPage page;
    page.add("root", "X");
    page.add<QJNodeContainer>("X", "inner");
    page.add("inner", "deep");
    page.add("X", "later");
    // X's first child is the container inner, yet the answer is the later sibling, not anything
    // inside inner.
    EXPECT_EQ(TestPage::nameOf(QJNodeSearches::selectableChildOf(page.node("X"))), "later");
    // Without a selectable sibling, the first child's subtree answers.
    page.node("later")->setTemplateMutable(false);
    // Once later is no longer template-mutable, the search descends into the first child's subtree
    // and finds deep.
    EXPECT_EQ(TestPage::nameOf(QJNodeSearches::selectableChildOf(page.node("X"))), "deep");
}

TEST(QJNodeSearches, ChildAroundNodeAndTags)
{
    ColumnsPage page;
    const auto child = [&](const char *p, const char *q) {
        return TestPage::nameOf(QJNodeSearches::childOfNodeAroundNode(page.node(p), page.node(q)));
    };
    // The answer is the child of the first node that lies on the path down to D. A node that is D
    // itself, or not above D, gives none.
    EXPECT_EQ(child("root", "D"), "Cols");
    EXPECT_EQ(child("Cols", "D"), "col2");
    EXPECT_EQ(child("col2", "D"), "D");
    EXPECT_EQ(child("D", "D"), "-");
    EXPECT_EQ(child("col1", "D"), "-");
    EXPECT_EQ(child("-", "D"), "-");
    EXPECT_EQ(child("root", "-"), "-");

    const auto tagged = [&](const char *n, const QString &tag) {
        return TestPage::nameOf(QJNodeSearches::parentOfNodeWithTag(page.node(n), tag));
    };
    EXPECT_EQ(tagged("a1", "container"), "Acont");
    // The climb includes the start node, which is why a1 answers its own tag.
    EXPECT_EQ(tagged("a1", "content"), "a1");
    EXPECT_EQ(tagged("a1", "top"), "root");
    // "Slice" differs from the stored tag only in case and still finds nothing.
    EXPECT_EQ(tagged("a1", "Slice"), "-"); // exact comparison
    EXPECT_EQ(tagged("a1", QString()), "-");

    EXPECT_EQ(TestPage::nameOf(QJNodeSearches::nodeWithUid(page.root, "D")), "D");
    EXPECT_EQ(TestPage::nameOf(QJNodeSearches::nodeWithUid(page.root, "nobody")), "-");
    // Adds a node with an empty uid under F. The lookup below then shows that an empty uid never
    // matches, even when a node carries one.
    page.add<FakeElement>("F", "")->setUid(QString());
    EXPECT_EQ(TestPage::nameOf(QJNodeSearches::nodeWithUid(page.root, QString())), "-");
}

} // namespace
