#include "editor/views/QJClickRoad.h"

#include "editor/QJEditorTestPage.h"
#include "editor/views/QJWebControlHost.h"
#include "nodes/QJNodeImage.h"

#include <gtest/gtest.h>

namespace {

class RecordingHost : public QJWebControlHost
{
public:
    void doCloseAllPopovers() override { calls << "popovers"; }
    void updateToolbarAndInfo() override { calls << "toolbar"; }
    void makeOverlayFirstResponder() override { calls << "focus"; }
    void setStyleProperty(const QString &id, const QString &property, const QString &value) override
    {
        calls << QStringLiteral("style %1 %2=%3").arg(id, property, value);
    }
    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
};

class ClickPage : public PreviewPage
{
public:
    ClickPage()
    {
        QObject::connect(&road, &QJClickRoad::textEditViewChanged, [this] { ++textEditViewChanges; });
        road.followSnapshots(mirror);
    }
    void click(double x, double y)
    {
        road.mouseDown();
        road.mouseUp(at(x, y));
    }
    std::shared_ptr<FakeElement> a1() const { return std::static_pointer_cast<FakeElement>(node("a1")); }
    QString state() const
    {
        return QStringLiteral("%1/%2/%3")
            .arg(nameOf(selection.selection()), nameOf(selection.pick()), nameOf(road.editingNode()));
    }

    RecordingHost host;
    QJClickRoad road{host, selection, lookup};
    int textEditViewChanges = 0;
};

TEST(QJClickRoad, ClicksSelectPickAndEdit)
{
    // Each click from the state the previous one left: {x, y, selection/pick/editing}.
    const struct
    {
        double x, y;
        const char *state;
    } clicks[] = {
        {50, 50, "A/a1/-"},    // selects the block and picks the element in one click
        {50, 50, "A/a1/a1"},   // the picked element: edit it
        {60, 60, "A/a1/a1"},   // again: already editing
        {500, 200, "A/-/-"},   // the container is not pickable: the pick clears, editing stops
        {50, 50, "A/a1/-"},
        {5, 5, "A/-/-"},       // the block's margin: no element
        {100, 320, "B/-/-"},   // a block in a column; the column is no element
        {100, 700, "L/-/-"},   // a block inside a locked block selects the locked block
        {900, 10, "-/-/-"},    // outside every block
    };
    ClickPage page;
    for (const auto &c : clicks) {
        page.click(c.x, c.y);
        EXPECT_EQ(page.state(), c.state) << c.x << "," << c.y;
    }
}

TEST(QJClickRoad, EditingOpensAndClosesTheElementsEditor)
{
    ClickPage page;
    page.a1()->setBorderWidthTop(2);
    page.a1()->setPaddingWidthTop(3);
    page.a1()->setBorderWidthBottom(1);
    page.a1()->setPaddingWidthBottom(4);
    page.a1()->editorHeight = 40.6f;
    page.click(50, 50);
    // The selection's own toolbar updates go through the controller.
    EXPECT_EQ(page.host.take(), QStringList({"popovers"}));
    EXPECT_EQ(page.toolbarUpdates, 2);
    page.redrawn();

    page.click(50, 50);
    EXPECT_TRUE(page.road.editing());
    EXPECT_TRUE(page.a1()->editing());
    EXPECT_EQ(page.a1()->calls, QStringList({"open", "frame"}));
    EXPECT_EQ(page.host.take(),
              QStringList({"popovers", "style " + page.inner("a1") + " height=51px", "toolbar"}));
    EXPECT_EQ(page.textEditViewChanges, 1);
    EXPECT_EQ(page.redrawn(), QStringList({"a1"}));
    EXPECT_TRUE(page.mezClassWritten("a1").isEmpty()); // nothing else pending

    page.click(5, 5);
    EXPECT_FALSE(page.road.editing());
    EXPECT_FALSE(page.a1()->editing());
    EXPECT_EQ(page.a1()->calls.last(), "close");
    EXPECT_EQ(page.host.take(), QStringList({"popovers", "toolbar", "focus"}));
    EXPECT_EQ(page.textEditViewChanges, 2);

    // Stopping when not editing does nothing.
    page.road.stopEditing();
    EXPECT_TRUE(page.host.take().isEmpty());
    EXPECT_EQ(page.textEditViewChanges, 2);
}

TEST(QJClickRoad, APickedElementThatCannotBeEditedStaysPicked)
{
    ClickPage page;
    page.a1()->editable = false;
    page.click(50, 50);
    page.click(50, 50);
    EXPECT_EQ(page.state(), "A/a1/-");
    EXPECT_TRUE(page.a1()->calls.isEmpty());
}

TEST(QJClickRoad, EditingActionsFollowThePick)
{
    ClickPage page;
    page.road.doStartEditing();
    EXPECT_FALSE(page.road.editing());
    page.click(50, 50);
    page.road.doStartEditing();
    EXPECT_EQ(page.state(), "A/a1/a1");
    page.road.doStopEditing();
    EXPECT_EQ(page.state(), "A/a1/-");
}

TEST(QJClickRoad, EditedHeightFollowsSnapshotsWithoutRepeatingWrites)
{
    ClickPage page;
    page.click(50, 50);
    page.click(50, 50);
    page.host.take();
    page.a1()->calls.clear();
    const auto delta = [&](int generation) {
        page.mirror.applySnapshot(QJsonObject{{"kind", "delta"},
                                              {"generation", generation},
                                              {"scroll", QJsonArray{0, 200}},
                                              {"contentSize", QJsonArray{1000, 2000}},
                                              {"viewport", QJsonArray{1000, 600}},
                                              {"elements", QJsonArray{}}});
    };
    // The snapshot that answers the height write changes nothing: no new write,
    // so no endless round trip; the editor frame still follows.
    delta(50);
    EXPECT_TRUE(page.host.take().isEmpty());
    EXPECT_EQ(page.a1()->calls, QStringList({"frame"}));

    page.a1()->editorHeight = 90;
    delta(51);
    EXPECT_EQ(page.host.take(), QStringList({"style " + page.inner("a1") + " height=90px"}));

    // A reload drops the inline height: write it again.
    page.generation = 100;
    page.showBoxes({{page.inner("a1"), "a1", "node", "", 20, 20, 300, 100}});
    EXPECT_EQ(page.host.take(), QStringList({"style " + page.inner("a1") + " height=90px"}));

    // Without the element in the preview nothing is written.
    page.showBoxes({});
    page.a1()->editorHeight = 10;
    page.road.updateEditingNode();
    EXPECT_TRUE(page.host.take().isEmpty());
}

TEST(QJClickRoad, ImagesSizeTheirOwnEditor)
{
    ClickPage page;
    auto image = page.add<QJNodeImage>("Acont", "img");
    page.showBoxes({{page.inner("img"), "img", "node", "", 0, 0, 10, 10}});
    page.road.setEditing(true);
    page.road.setEditingNode(image);
    page.road.updateEditingNode();
    EXPECT_TRUE(page.host.take().isEmpty());
}

TEST(QJClickRoad, AnEditedElementThatLeftThePageStillClosesItsEditor)
{
    ClickPage page;
    page.click(50, 50);
    page.click(50, 50);
    page.node("a1")->removeFromParent();
    EXPECT_EQ(page.road.editingNode(), nullptr);
    page.host.take();
    page.road.stopEditing();
    EXPECT_EQ(page.a1()->calls.last(), "close");
    EXPECT_FALSE(page.road.editing());
}

TEST(QJClickRoad, AClickBeforeTheFirstReportIsAnsweredByIt)
{
    // The page shows before its script has reported any box.
    ColumnsPage page;
    RecordingHost host;
    QJClickRoad road{host, page.selection, page.lookup};
    road.followSnapshots(page.mirror);
    road.mouseDown();
    road.mouseUp(QPointF(50, 50));
    road.mouseUp(QPointF(60, 60)); // the later of two clicks counts
    EXPECT_EQ(page.selection.selection(), nullptr);

    page.showBoxes({
        {page.outer("root"), "root", "slice", "", 0, 0, 800, 2000},
        {page.outer("A"), "A", "slice", page.outer("root"), 0, 0, 800, 300},
        {page.inner("A"), "A", "", page.outer("A"), 10, 10, 780, 280},
        {page.outer("Acont"), "Acont", "node", page.inner("A"), 10, 10, 780, 280},
        {page.inner("a1"), "a1", "node", page.outer("Acont"), 20, 20, 300, 100},
    });
    EXPECT_EQ(TestPage::nameOf(page.selection.selection()), "A");
    EXPECT_EQ(TestPage::nameOf(page.selection.pick()), "a1");
    // Answered once: the next report leaves the selection to the user.
    page.selection.setSelection(nullptr);
    page.showBoxes({{page.outer("root"), "root", "slice", "", 0, 0, 800, 2000}});
    EXPECT_EQ(page.selection.selection(), nullptr);
}

} // namespace
