/*
 * Tests the inspector's properties list for a node of a page. It checks which definitions become
 * rows and in what order, and which form and height each type gets. It also checks how rows group
 * under titles and size the list, how repeated node changes fold into one rebuild, how rows follow
 * the node's values and enable condition, and what the header draws. setNode only queues a
 * rebuild, which the manual scheduler applies when its main queue is drained.
 */
#include "QJInspectorTestSupport.h"

#include "editor/info/QJInfoController.h"
#include "editor/info/QJInfoHeaderView.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "editor/info/QJScaledSlider.h"
#include "kit/QJSlice.h"
#include "nodes/QJProperty.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// A header as the list asks for it, made anew each time.
QJInfoHeaderView *freshHeader(QJPropertiesController &list)
{
    // The list's header is cast to an info header view.
    return static_cast<QJInfoHeaderView *>(list.headerView());
}

class QJPropertiesControllerTest : public testing::Test
{
protected:
    QJPropertiesControllerTest()
    {
        // The page supplies the editor that records undo requests.
        node->setPlugin(page);
        node->builtIns = {definition(QStringLiteral("default###width"), QStringLiteral("number"),
                                     QStringLiteral("default###Box"))};
    }

    // Declared first, so it outlives the page, node and controllers below.
    QJManualSchedulerScope clock;
    std::shared_ptr<InspectorPage> page = std::make_shared<InspectorPage>();
    std::shared_ptr<InspectedNode> node = QJNode::make<InspectedNode>();
    std::unique_ptr<QJInfoController> made = QJViewController::create<QJInfoController>(nullptr, QRect());
    QJInfoController &info = *made;
};

TEST_F(QJPropertiesControllerTest, RowsForTheTenTypesBuiltInsFirst)
{
    const struct
    {
        const char *type;
        const char *nib;
        int height;
    } rows[] = {
        {"slider", "InfoSlider", 34}, {"math", nullptr, 50},      {"divider", "InfoRule", 25},
        {"number", "InfoNumber", 34}, {"checkbox", "InfoCheckbox", 28}, {"color", "InfoColor", 36},
        {"input", "InfoText", 34},    {"select", "InfoSelect", 32}, {"image", "InfoImage", 58},
        {"link", "InfoLink", 44},     {"info", "InfoField", 48},   {"", nullptr, 50},
    };
    QVariantList custom;
    QStringList expected{QStringLiteral("default###width")};
    // Each type gets a definition with id <type>Row; only types with a form name are expected as
    // rows, so math and the empty type are left out while their height still reads 50.
    for (const auto &row : rows) {
        const QString type = QString::fromLatin1(row.type);
        custom << definition(type + QStringLiteral("Row"), type);
        if (row.nib)
            expected << type + QStringLiteral("Row");
        EXPECT_EQ(QJPropertyViewController::nibNameForType(type), row.nib ? QString::fromLatin1(row.nib) : QString());
        EXPECT_EQ(QJPropertyViewController::packItemHeightForType(type), row.height) << row.type;
    }
    // A non-map entry is passed as well and yields no row.
    custom << QStringLiteral("not a definition");
    node->setCustomItems(custom);

    QJPropertiesController &list = *info.propertiesController();
    list.setNode(node);
    EXPECT_TRUE(list.content().isEmpty()); // not before the next pass
    clock->runMainQueue();
    QStringList shown;
    // The built-in width comes first, then the custom rows in definition order.
    for (const auto &property : list.arrangedObjects())
        shown << property->uid();
    EXPECT_EQ(shown, expected);

    // Each row's view is made from its form at its height.
    ASSERT_EQ(info.rowControllers().size(), expected.size());
    // Each row's view carries its form name as object name and has the type's pack item height.
    for (QJPropertyViewController *row : info.rowControllers()) {
        QJPropertyView *view = row->propertyView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName(), row->nibName());
        EXPECT_EQ(view->height(), row->packItemHeight());
        EXPECT_FALSE(row->isStaticHeight());
    }
}

TEST_F(QJPropertiesControllerTest, GroupsWithTheBlockTitleAndTheListHeight)
{
    node->setCustomItems({definition(QStringLiteral("a"), QStringLiteral("slider")),
                          definition(QStringLiteral("b"), QStringLiteral("checkbox"), QStringLiteral("Extra")),
                          definition(QStringLiteral("c"), QStringLiteral("input"), QStringLiteral("hidden"))});
    QJPropertiesController &list = *info.propertiesController();
    list.setNode(node);
    clock->runMainQueue();
    QStringList titles;
    for (const auto &group : list.flexGroups())
        titles << group.title;
    // The built-in group default###Box shows as Box, a named group keeps its name, and the last
    // group takes the default group name, Unititled while the node has no slice.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Box"), QStringLiteral("Extra"), QStringLiteral("Unititled")}));

    // 40 for the header, then per group its title band, its rows and the
    // extra 10, and the list's last point.
    const int title = QJGroupViewController::closedHeight;
    // With closedHeight t, the three groups give (t + 34 + 10) + (t + 28 + 10) + (t + 34 + 10),
    // plus 40 for the header and 1.
    EXPECT_EQ(info.flexView()->height(), 40 + (title + 34 + 10) + (title + 28 + 10) + (title + 34 + 10) + 1);
    EXPECT_EQ(info.headerView()->size(), QSize(289, 40));

    // A slice opened from a path gives the default group its file's base name, Gallery; refresh
    // queues the rebuild that the drain applies.
    node->setSlice(QJSlice::sliceOpeningPath(QStringLiteral("/nowhere/Gallery.cairn")));
    list.refresh();
    clock->runMainQueue();
    EXPECT_EQ(list.defaultGroupName(), QStringLiteral("Gallery"));
    EXPECT_EQ(list.flexGroups().last().title, QStringLiteral("Gallery"));
    EXPECT_EQ(info.headerView()->shownTitle(), QStringLiteral("Gallery"));
}

TEST_F(QJPropertiesControllerTest, TheLastNodeSetInAnEventDecidesAndOldRowsLetGo)
{
    node->setCustomItems({definition(QStringLiteral("a"), QStringLiteral("slider"))});
    auto other = QJNode::make<InspectedNode>();
    other->setCustomItems({definition(QStringLiteral("z"), QStringLiteral("input"))});
    QJPropertiesController &list = *info.propertiesController();
    list.setNode(node);
    clock->runMainQueue();
    // Held weakly so the test can see the old row's property freed once the list rebuilds for
    // another node.
    std::weak_ptr<QJProperty> old = list.arrangedObjects().last();

    list.setNode(other);
    list.setNode(node);
    list.setNode(other);
    // runMainQueue returns the count of tasks run: three setNode calls in one event queue a single
    // rebuild, for the last node.
    EXPECT_EQ(clock->runMainQueue(), 1) << "one rebuild for the three";
    ASSERT_EQ(list.arrangedObjects().size(), 1);
    EXPECT_EQ(list.arrangedObjects().first()->uid(), QStringLiteral("z"));
    EXPECT_TRUE(old.expired());

    // A node that goes before the queued refresh shows an empty list.
    list.setNode(other);
    // The test drops its last reference before the queued rebuild runs.
    other.reset();
    clock->runMainQueue();
    EXPECT_TRUE(list.arrangedObjects().isEmpty());
}

TEST_F(QJPropertiesControllerTest, RowsFollowTheNodeAndTheEnableCondition)
{
    QVariantMap size = definition(QStringLiteral("size"), QStringLiteral("slider"));
    // The enable condition names the checkbox id and the value that enables the row, so the slider
    // row is enabled while custom.on is true.
    size.insert(QStringLiteral("enable"),
                QVariantMap{{QStringLiteral("id"), QStringLiteral("on")}, {QStringLiteral("value"), true}});
    node->setCustomItems({definition(QStringLiteral("on"), QStringLiteral("checkbox")), size});
    node->setValueForKeyPath(true, QStringLiteral("custom.on"));
    QJPropertiesController &list = *info.propertiesController();
    list.setNode(node);
    clock->runMainQueue();
    // The size row is the last row, after the checkbox.
    QJPropertyView *row = info.rowControllers().back()->propertyView();
    ASSERT_NE(row->slider(), nullptr);

    // An undo or a drop writes the node; the row shows it.
    node->setValueForKeyPath(42, QStringLiteral("custom.size"));
    // 42 shows as 4200 hundredths, and the label formats it rounded with empty units as "42 ".
    EXPECT_EQ(row->slider()->value(), 4200);
    EXPECT_EQ(row->valueLabel()->text(), QStringLiteral("42 "));
    EXPECT_TRUE(row->isEnabled());

    // The row moves the node, one step a drag.
    row->slider()->setSliderDown(true);
    emit row->slider()->sliderPressed();
    // The drag ends at 6550 hundredths and stores 66, with a single undo request recorded for the
    // whole drag.
    row->slider()->setValue(6000);
    row->slider()->setValue(6550);
    emit row->slider()->sliderReleased();
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.size")), QVariant(66));
    EXPECT_EQ(page->editor->undoRecords, (QStringList{QStringLiteral("size Change custom.size")}));

    // Turning the checkbox value off disables the row at once, with no queue drain.
    node->setValueForKeyPath(false, QStringLiteral("custom.on"));
    EXPECT_FALSE(row->isEnabled());
}

TEST(QJInfoHeaderViewTest, TitlesAndColours)
{
    const auto pixel = [](QJInfoHeaderView &header, int y) {
        // Renders the header into an image and reads the pixel two points in from its right edge
        // at row y.
        QImage image(header.size(), QImage::Format_RGB32);
        header.render(&image);
        return QColor(image.pixel(header.width() - 2, y));
    };
    QJInfoHeaderView header;
    header.resize(289, 40);
    // An idle header shows Page; its top, second, next-to-last and last rows are each checked for
    // a colour of their own.
    EXPECT_EQ(header.shownTitle(), QStringLiteral("Page"));
    EXPECT_EQ(pixel(header, 0), QColor(48, 48, 48));
    EXPECT_EQ(pixel(header, 1), QColor(90, 90, 90));
    EXPECT_EQ(pixel(header, 38), QColor(45, 45, 45));
    EXPECT_EQ(pixel(header, 39), QColor(0, 0, 0));

    header.setEditing(true);
    EXPECT_EQ(header.shownTitle(), QStringLiteral("Editing"));
    EXPECT_EQ(pixel(header, 0), QColor(10, 90, 155));
    EXPECT_EQ(pixel(header, 1), QColor(168, 210, 240));
    EXPECT_EQ(pixel(header, 38), QColor(24, 124, 211));
    const QColor middle = pixel(header, 20);
    // The middle row is only checked to within 4 of a blue of 233.
    EXPECT_NEAR(middle.blue(), 233, 4);

    // An explicit title replaces the shown one while editing.
    header.setTitle(QStringLiteral("Gallery"));
    EXPECT_EQ(header.shownTitle(), QStringLiteral("Gallery"));
}

TEST_F(QJPropertiesControllerTest, TheHeaderShowsTheNodeBeingEdited)
{
    QJPropertiesController &list = *info.propertiesController();
    list.setNode(node);
    clock->runMainQueue();
    EXPECT_FALSE(freshHeader(list)->editing());
    EXPECT_EQ(freshHeader(list)->shownTitle(), QStringLiteral("Page"));
    // The node is made editable, then set editing; a newly asked header shows the editing state
    // with no queue drain.
    node->editable = true;
    node->setEditing(true);
    EXPECT_TRUE(freshHeader(list)->editing());
    EXPECT_EQ(freshHeader(list)->shownTitle(), QStringLiteral("Editing"));
}

} // namespace
