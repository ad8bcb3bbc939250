/*
 * Checks the geometry and drag helpers behind the flex list. It covers pack layouts that place
 * tiles or rows by column count, the group stack's offsets and total height, and the slice tile's
 * part rectangles for each column count. It also covers the drag image, its hot spot and the
 * pasteboard payload. Each test builds these values directly from fixed inputs and compares them
 * with hand-computed rectangles and sizes.
 */
#include "editor/flexlist/QJGroupStack.h"
#include "editor/flexlist/QJPackLayout.h"
#include "editor/flexlist/QJSliceDrag.h"
#include "editor/flexlist/QJSliceLayout.h"
#include "editor/QJPasteboardTypes.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJKeyedUnarchiver.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

// Collects the frame of each of the first count indices at one pack width; 289 is the width most
// expected rectangles here are built for.
QList<QRect> frames(const QJPackLayout &layout, int count, int packWidth = 289)
{
    QList<QRect> list;
    for (int i = 0; i < count; ++i)
        list << layout.frameForIndex(i, packWidth);
    return list;
}

TEST(PackLayout, StaticTilesFillRowsOfEachColumnCount)
{
    struct Case
    {
        int columns;
        QList<QRect> frames;
        int height;
    };
    const QList<int> heights{80, 80, 80, 80, 80};
    // Two columns give 116-wide tiles with the second at x 117; three columns step by 95 and four
    // by 71. Static tiles are all 80 high, so the height is rows times 80: five tiles in two
    // columns make three rows, 240.
    const QList<Case> cases{
        {1, {{0, 0, 289, 80}, {0, 80, 289, 80}, {0, 160, 289, 80}, {0, 240, 289, 80}, {0, 320, 289, 80}}, 400},
        {2, {{0, 0, 116, 80}, {117, 0, 116, 80}, {0, 80, 116, 80}, {117, 80, 116, 80}, {0, 160, 116, 80}}, 240},
        {3, {{0, 0, 95, 80}, {95, 0, 95, 80}, {190, 0, 95, 80}, {0, 80, 95, 80}, {95, 80, 95, 80}}, 160},
        {4, {{0, 0, 71, 80}, {71, 0, 71, 80}, {142, 0, 71, 80}, {213, 0, 71, 80}, {0, 80, 71, 80}}, 160},
        // No count to divide by, and counts without a column table: one column.
        {0, {{0, 0, 289, 80}, {0, 80, 289, 80}, {0, 160, 289, 80}, {0, 240, 289, 80}, {0, 320, 289, 80}}, 400},
        {-2, {{0, 0, 289, 80}, {0, 80, 289, 80}, {0, 160, 289, 80}, {0, 240, 289, 80}, {0, 320, 289, 80}}, 400},
        {5, {{0, 0, 289, 80}, {0, 80, 289, 80}, {0, 160, 289, 80}, {0, 240, 289, 80}, {0, 320, 289, 80}}, 400},
    };
    for (const Case &c : cases) {
        // True selects static tiles, where each row is as tall as its tiles; the variable-height
        // test passes false.
        const QJPackLayout layout(c.columns, true, heights);
        EXPECT_EQ(frames(layout, 5), c.frames) << c.columns << " columns";
        EXPECT_EQ(layout.packHeight(), c.height) << c.columns << " columns";
    }
    // Four tiles in three columns end one row down.
    EXPECT_EQ(QJPackLayout(3, true, {80, 80, 80, 80}).packHeight(), 160);
}

TEST(PackLayout, VariableHeightsStartEachRowBelowTheItemThatEndedTheLastOne)
{
    // One column: one under the other at the pack's width.
    const QJPackLayout column(1, false, {10, 40, 25, 5, 60});
    EXPECT_EQ(frames(column, 5, 200), (QList<QRect>{{0, 0, 200, 10}, {0, 10, 200, 40}, {0, 50, 200, 25},
                                                     {0, 75, 200, 5}, {0, 80, 200, 60}}));
    EXPECT_EQ(column.packHeight(), 140);
    // Two columns: the second row starts below item 1 (20 high), not below
    // the taller item 0; the pack ends with the last item.
    const QJPackLayout rows(2, false, {50, 20, 30, 10, 5});
    EXPECT_EQ(frames(rows, 5), (QList<QRect>{{0, 0, 116, 50}, {117, 0, 116, 20}, {0, 20, 116, 30},
                                              {117, 20, 116, 10}, {0, 30, 116, 5}}));
    // 35 is item 4's top (30) plus its height (5): the pack ends where the last item ends, not at
    // the bottom of the tallest column.
    EXPECT_EQ(rows.packHeight(), 35);
    // No heights give a zero-height pack.
    EXPECT_EQ(QJPackLayout(1, false, {}).packHeight(), 0);
}

TEST(GroupStack, GroupsFollowTheHeaderAndTheListEndsOnePointBelowThem)
{
    // With a 30-high header, group 0 starts at 30 and group 1 at 30 + 100 = 130; the list is 130 +
    // 50 + 1 = 181.
    const QJGroupStack stack(30, {100, 50});
    EXPECT_EQ(stack.offsetForIndex(0), 30);
    EXPECT_EQ(stack.offsetForIndex(1), 130);
    EXPECT_EQ(stack.listHeight(), 181);
    // Three 23-high groups and no header: 69 plus the trailing point gives 70.
    EXPECT_EQ(QJGroupStack(0, {23, 23, 23}).listHeight(), 70);
}

TEST(SliceLayout, EachColumnCountPlacesTheTileParts)
{
    struct Case
    {
        int columns;
        int height;
        QRect background;
        bool title;
        bool subtitle;
        QRect titleRect;
        QRect icon;
        QJSliceLayout::TitleAlignment alignment;
    };
    using A = QJSliceLayout::TitleAlignment;
    const QList<Case> cases{
        // Texts at x 61: title at the top, subtitle below it.
        {1, 58, {0, 0, 286, 58}, true, true, {61, 6, 220, 17}, {4, 4, 50, 50}, A::Left},
        // No subtitle; a centred title under the icon.
        {3, 75, {0, 0, 95, 75}, true, false, {5, 55, 85, 17}, {22, 3, 50, 50}, A::Centre},
        // The icon only.
        {4, 58, {0, 0, 71, 58}, false, false, {}, {10, 3, 50, 50}, A::Left},
        // Other counts keep the initial geometry.
        {2, 58, {0, 8, 150, 50}, true, true, {0, 0, 150, 50}, {0, 0, 50, 50}, A::Left},
        {0, 58, {0, 8, 150, 50}, true, true, {0, 0, 150, 50}, {0, 0, 50, 50}, A::Left},
    };
    for (const Case &c : cases) {
        // The layout is a value with public rectangle fields; counts other than 1, 3 and 4 fall
        // back to the same initial geometry with a 58-high tile.
        const QJSliceLayout layout = QJSliceLayout::forColumns(c.columns);
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(layout.tileHeight, c.height);
        EXPECT_EQ(layout.background, c.background);
        EXPECT_EQ(layout.titleShown, c.title);
        EXPECT_EQ(layout.subtitleShown, c.subtitle);
        // The title rectangle is compared only when a title is shown, because the icon-only case
        // gives no expected title rectangle.
        if (c.title) {
            EXPECT_EQ(layout.title, c.titleRect);
        }
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.titleAlignment, c.alignment);
    }
    // The subtitle starts at y 23, just under the 17-high title at y 6, and shares its x of 61 and
    // width of 220.
    EXPECT_EQ(QJSliceLayout::forColumns(1).subtitle, QRect(61, 23, 220, 30));
    // The badge sits at 40, 38 (y-up) inside the icon, one point over its top.
    EXPECT_EQ(QJSliceLayout::badge(), QRect(40, -1, 13, 13));
}

TEST(SliceDrag, TheImageFitsIn58PointsKeepingItsShape)
{
    // Sizes scale so the larger side becomes 58: 116x58 halves to 58x29 and 40x116 becomes 20x58.
    // 30x30 and 58x58 stay as they are, so small images are not enlarged, and an empty size stays
    // empty.
    const QList<std::pair<QSize, QSize>> cases{
        {{116, 58}, {58, 29}}, {{40, 116}, {20, 58}}, {{30, 30}, {30, 30}}, {{58, 58}, {58, 58}},
        {{200, 100}, {58, 29}}, {{0, 0}, {}},
    };
    for (const auto &[icon, expected] : cases)
        EXPECT_EQ(QJSliceDrag::imageSize(icon), expected) << icon.width() << "x" << icon.height();

    QImage icon(116, 58, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QImage picture = QJSliceDrag::image(icon).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(58, 29));
    // The centre pixel of the opaque red source comes out at about 70% alpha, within 2 of 178.5.
    EXPECT_NEAR(qAlpha(picture.pixel(29, 14)), 0.7 * 255, 2);
    EXPECT_TRUE(QJSliceDrag::image(QImage()).isNull());
    // The hot spot is the centre in integer halves: 58 / 2 = 29 and 29 / 2 = 14.
    EXPECT_EQ(QJSliceDrag::hotSpot(QSize(58, 29)), QPoint(29, 14));
}

TEST(SliceDrag, TheItemTypeChoosesTheOneDragTypeThatCarriesTheArchivedUid)
{
    using namespace QJPasteboardTypes;
    // Only "media", "userCairn" and "template" get their own drag types; any other type, empty and
    // null strings included, falls back to the slice drag type.
    const QList<std::pair<QString, QString>> cases{
        {"media", QJCairnsMediaDragType},        {"userCairn", QJCairnsUserCairnDragType},
        {"template", QJCairnsTemplateDragType}, {"cairn", QJCairnsSliceDragType},
        {"", QJCairnsSliceDragType},            {QString(), QJCairnsSliceDragType},
    };
    for (const auto &[type, expected] : cases) {
        const auto data = QJSliceDrag::mimeData(type, QStringLiteral("org.example.block"));
        // The mime data carries exactly one format, the chosen type.
        EXPECT_EQ(data->formats(), QStringList{expected}) << type.toStdString();
        // The payload is a keyed archive, unarchived here with only property list value classes
        // allowed, and it must give back the uid string that was passed in.
        const QVariant uid =
            QJKeyedUnarchiver::unarchivedObject(data->data(expected), QJAcceptedClasses::propertyListValues());
        EXPECT_EQ(uid.toString(), QStringLiteral("org.example.block"));
    }
}

} // namespace
