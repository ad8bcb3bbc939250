#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "nodes/QJBoxSides.h"
#include "nodes/QJNode.h"

#include <gtest/gtest.h>

namespace {

using Shape = QJBoxSides::Shape;

QJBoxSides advancedBox(std::array<int, 4> sides)
{
    QJBoxSides box;
    box.advanced = true;
    box.sides = sides;
    return box;
}

TEST(QJBoxSides, CssTextGoesClockwiseFromTheTopForEachShape)
{
    QJBoxSides single;
    single.all = 5;
    QJBoxSides singleOff = single;
    singleOff.all = 0;
    QJBoxSides advancedIgnoresAll = advancedBox({0, 0, 0, 0});
    advancedIgnoresAll.all = 9;
    struct Case
    {
        const char *name;
        QJBoxSides box;
        Shape shape;
        QString css;
    };
    const Case cases[] = {
        // Written order Top, Bottom, Left, Right; CSS order top, right, bottom, left.
        {"widths", advancedBox({1, 2, 3, 4}), Shape::Widths, "1px 4px 2px 3px"},
        // Written order TopLeft, TopRight, BottomLeft, BottomRight; CSS goes round.
        {"corners", advancedBox({1, 2, 3, 4}), Shape::Corners, "1px 2px 4px 3px"},
        {"one side shown", advancedBox({0, 0, 0, 7}), Shape::Widths, "0 7px 0 0"},
        {"advanced without a side", advancedIgnoresAll, Shape::Widths, ""},
        {"one width", single, Shape::Corners, " 5px"},
        {"no width", singleOff, Shape::Widths, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.box.cssText(c.shape), c.css);
        EXPECT_EQ(c.box.hasEffect(), !c.css.isEmpty());
    }
}

// Every part of every box takes a value of its own, so a part written under
// another's key, or read into another's place, shows.
std::shared_ptr<QJNode> nodeWithDistinctBoxes()
{
    const auto node = QJNode::make();
    int value = 1;
    for (const QJNode::Box &box : QJNode::boxes()) {
        node->setValueForKeyPath(true, QString::fromLatin1(box.spelling.advanced));
        for (const QString &name : box.spelling.names().mid(1))
            node->setValueForKeyPath(value++, name);
    }
    return node;
}

TEST(QJBoxSides, EveryPartSurvivesTheNodeArchive)
{
    const auto node = nodeWithDistinctBoxes();
    const auto back = QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(node));
    ASSERT_TRUE(back);
    for (const QJNode::Box &box : QJNode::boxes()) {
        SCOPED_TRACE(box.spelling.all);
        EXPECT_TRUE((*back).*box.field == (*node).*box.field);
        EXPECT_TRUE(((*back).*box.field).advanced);
    }
}

TEST(QJBoxSides, EveryPartIsInThePropertyListFormUnderItsName)
{
    const auto node = nodeWithDistinctBoxes();
    const QVariantMap form = node->plistEncodedDictionary();
    for (const QJNode::Box &box : QJNode::boxes()) {
        const QJBoxSides &sides = (*node).*box.field;
        const auto formKey = [](const char *name) { return QStringLiteral("default###") + QLatin1StringView(name); };
        EXPECT_EQ(form.value(formKey(box.spelling.advanced)), QVariant(true));
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(form.value(formKey(box.spelling.sides[index])), QVariant(sides.sides[index]))
                << box.spelling.sides[index];
        // Advanced boxes leave their one width out.
        EXPECT_FALSE(form.contains(formKey(box.spelling.all)));
    }
}

TEST(QJBoxSides, ABoxWithoutAnOlderSwitchReadsOnlyTheKeysPresent)
{
    QJKeyedArchiver writer;
    writer.encodeObject(QVariant(qint32(6)), QStringLiteral("r"));
    writer.encodeObject(QVariant(qint32(2)), QStringLiteral("r3"));
    QJKeyedUnarchiver reader(writer.finishEncoding());
    ASSERT_TRUE(reader.isValid());

    const QJBoxSides::Spelling corners{Shape::Corners, "rAdvanced", "r", {"r0", "r1", "r2", "r3"}, nullptr};
    QJBoxSides box = advancedBox({9, 9, 9, 9});
    box.decode(reader, corners, nullptr);
    QJBoxSides expected = advancedBox({9, 9, 9, 2});
    expected.all = 6;
    EXPECT_TRUE(box == expected);
}

} // namespace
