/*
 * Tests the tree walks in QJPageWalks on ColumnsPage. The visiting walks reach each descendant
 * before that descendant's children, and makeAllChildrenPerformSelector also visits its start node
 * last. display redraws children first and the root last. clearAll resets hover hints but redraws
 * only the nodes whose hint it changed.
 */
#include "editor/controllers/QJPageWalks.h"

#include "editor/QJEditorTestPage.h"

#include <gtest/gtest.h>

namespace {

TEST(QJPageWalks, OperationsVisitEachNodeBeforeItsChildren)
{
    ColumnsPage page;
    QStringList visited;
    const auto record = [&](QJNode &node) { visited << node.uid(); };
    // makeChildrenOf visits descendants only, so Cols itself is absent from the list.
    QJPageWalks::makeChildrenOf(page.node("Cols"), record);
    EXPECT_EQ(visited, QStringList({"col1", "B", "C", "col2", "D"}));
    visited.clear();
    QJPageWalks::makeAllChildrenPerformSelector(page.node("L"), record);
    EXPECT_EQ(visited, QStringList({"Lcont", "E", "L"}));
    visited.clear();
    // A null start visits nothing.
    QJPageWalks::makeAllChildrenPerformSelector(nullptr, record);
    EXPECT_TRUE(visited.isEmpty());
}

TEST(QJPageWalks, DisplayRedrawsChildrenFirstAndTheRootLast)
{
    ColumnsPage page;
    QJPageWalks::display(page.root);
    EXPECT_EQ(page.redrawn(), QStringList({"a1", "Acont", "A", "B", "C", "col1", "D", "col2", "Cols", "E", "Lcont",
                                           "L", "F", "root"}));
}

TEST(QJPageWalks, ClearAllResetsEveryDropHint)
{
    ColumnsPage page;
    // Any non-zero hint on four nodes, so the redraw list below can be checked against exactly
    // those.
    for (const char *name : {"root", "B", "col2", "E"})
        page.node(name)->setHoverState(3);
    QJPageWalks::clearAll(page.root);
    for (const auto &node : std::as_const(page.nodes))
        EXPECT_EQ(node->hoverState(), 0) << node->uid().toStdString();
    // Only the nodes whose hint changed redraw, children first.
    EXPECT_EQ(page.redrawn(), QStringList({"B", "col2", "E", "root"}));
}

} // namespace
