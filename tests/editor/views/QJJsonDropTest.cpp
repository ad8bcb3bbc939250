/*
 * Tests how QJJsonDrop turns a dragged JSON description into property writes on a node. Member
 * names are reduced to key paths. Values become styled text or colours, or are kept as read.
 * setProperties admits only a fixed set of fields, each with a value of the matching type, and
 * logs every refusal in a line containing jsonDrop. The readers cairnId, properties and
 * childProperties treat a member of the wrong JSON type as absent rather than failing.
 */
#include "editor/views/QJJsonDrop.h"

#include "foundation/QJLog.h"
#include "foundation/QJStyledText.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QColor>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(QJJsonDrop, MemberNamesBecomeKeyPaths)
{
    // The key path is the part after the first ### up to any next ###. A name without ### becomes
    // a member of custom, so an empty name gives "custom.".
    const struct
    {
        const char *name, *keyPath;
    } cases[] = {
        {"Width###width", "width"},
        {"###width", "width"},
        {"a###marginWidthTop###b###c", "marginWidthTop"},
        {"colour", "custom.colour"},
        {"", "custom."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QJJsonDrop::transformDraggedKey(c.name), c.keyPath) << c.name;
}

TEST(QJJsonDrop, ValuesBecomeStyledTextColoursOrStayAsRead)
{
    // A value for attributedText is wrapped as QJStyledText with the same string, not left as a
    // QString.
    const QVariant text = QJJsonDrop::transformDraggedValue(QStringLiteral("Hello"), QStringLiteral("attributedText"));
    ASSERT_EQ(text.metaType(), QMetaType::fromType<QJStyledText>());
    EXPECT_EQ(text.value<QJStyledText>().string(), "Hello");

    // A # followed by six hex digits becomes a QColor: ff, 80 and 00 give 255, 128 and 0.
    EXPECT_EQ(QJJsonDrop::transformDraggedValue(QStringLiteral("#ff8000"), QStringLiteral("custom.c")),
              QVariant(QColor(255, 128, 0)));
    // Five characters, or seven that are no colour, stay text.
    EXPECT_EQ(QJJsonDrop::transformDraggedValue(QStringLiteral("#ff80"), QStringLiteral("custom.c")), QVariant("#ff80"));
    EXPECT_EQ(QJJsonDrop::transformDraggedValue(QStringLiteral("#zzzzzz"), QStringLiteral("custom.c")),
              QVariant("#zzzzzz"));
    // Numbers pass through unchanged, and an invalid QVariant stays invalid.
    EXPECT_EQ(QJJsonDrop::transformDraggedValue(12.5, QStringLiteral("width")), QVariant(12.5));
    EXPECT_FALSE(QJJsonDrop::transformDraggedValue(QVariant(), QStringLiteral("width")).isValid());
}

// Only single fields of the block's property-list form, the text and the cloud
// link pass, each with a value of its type; a block's own property is one name.
TEST(QJJsonDrop, OnlyAdmittedFieldsWithValuesOfTheirTypeAreSet)
{
    // caption is given a value first so the test can see the plain member "caption" overwrite an
    // existing custom entry.
    auto image = QJNode::make<QJNodeImage>();
    image->setCustom({{"caption", "old"}});
    const auto properties = QJsonDocument::fromJson(R"({
        "###width": 40,
        "###hidden": true,
        "###uid": "stolen",
        "###templateMutable": false,
        "###backgroundImage": "/etc/passwd",
        "###imageAlt": "A stone",
        "###imageScale": "big",
        "###imageBorderColor": "#102030",
        "###extension": "png",
        "###custom.caption": "through a dotted path",
        "###imageAlt.length": 3,
        "caption": "new",
        "note": {"nested": 1},
        "a.b": "dotted id",
        "accent": "#ff0000"
    })").object();
    // Collects the log lines that the refusals write, so the test can count them at the end.
    QJLogCapture log;
    QJJsonDrop::setProperties(*image, properties);

    EXPECT_EQ(image->width(), 40);
    EXPECT_EQ(image->imageAlt(), "A stone");
    EXPECT_EQ(image->imageBorderColor(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(image->extension(), "png");
    EXPECT_EQ(image->custom().value("caption"), "new");
    EXPECT_EQ(image->custom().value("accent"), QVariant(QColor(255, 0, 0)));
    // Refused: fields outside the list, a wrong type, dots, a nested object.
    EXPECT_FALSE(image->isHidden());
    // uid, hidden, templateMutable and backgroundImage are outside the admitted list, so none of
    // their values reach the node.
    EXPECT_NE(image->uid(), "stolen");
    EXPECT_TRUE(image->templateMutable());
    EXPECT_TRUE(image->backgroundImage().isEmpty());
    // imageScale is admitted, but "big" is not a number, so the default of 100 remains.
    EXPECT_FLOAT_EQ(image->imageScale(), 100.0f);
    EXPECT_FALSE(image->custom().contains("note"));
    EXPECT_FALSE(image->custom().contains("a.b"));
    // Nine lines, one for each refused member: hidden, uid, templateMutable, backgroundImage,
    // imageScale, the dotted custom.caption and imageAlt.length, the nested note and the dotted id
    // a.b.
    EXPECT_EQ(log.lines().filter("jsonDrop").size(), 9) << log.lines().join('\n').toStdString();
}

TEST(QJJsonDrop, TextFromADropIsPlainStyledText)
{
    auto text = QJNode::make<QJNodeText>();
    // Both names reduce to attributedText. The node ends up holding the dropped string, so the
    // number 5 never takes its place.
    QJJsonDrop::setProperties(*text, QJsonObject{{"x###attributedText", "Dropped words"}, {"###attributedText", 5}});
    EXPECT_EQ(text->attributedText().value<QJStyledText>().string(), "Dropped words");
}

TEST(QJJsonDrop, MembersOfTheWrongTypeCountAsAbsent)
{
    const auto read = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    // cairnId returns cairn.id only when cairn is an object and id is a string; in every other
    // case it returns a null string.
    EXPECT_EQ(QJJsonDrop::cairnId(read(R"({"cairn": {"id": "cloud"}})")), "cloud");
    EXPECT_TRUE(QJJsonDrop::cairnId(read(R"({"cairn": {"id": 7}})")).isNull());
    EXPECT_TRUE(QJJsonDrop::cairnId(read(R"({"cairn": "cloud"})")).isNull());
    // properties given as an array rather than an object yields an empty result.
    EXPECT_TRUE(QJJsonDrop::properties(read(R"({"cairn": {"properties": [1]}})")).isEmpty());
    EXPECT_TRUE(QJJsonDrop::childProperties(read(R"({"cairn": {"children": {"a": 1}}})")).isEmpty());
    // A child entry that is not an object still counts, with empty properties, so the list keeps
    // one entry for each element of the children array.
    const auto children = QJJsonDrop::childProperties(read(R"({"cairn": {"children": [3, {"properties": {"a": 1}}]}})"));
    ASSERT_EQ(children.size(), 2);
    EXPECT_TRUE(children.at(0).isEmpty());
    EXPECT_EQ(children.at(1).value("a"), 1);
}

} // namespace
