/*
 * Tests QJPropertyDefinition, the parsed view of one property definition dictionary, together with
 * the key path rule it shares with QJProperty::keyPathForString. The cases cover how an id becomes
 * a key path, the fallback values for absent or wrongly typed keys, how each type string picks a
 * kind, an inspector row and a clear value, and how select items, enable conditions, groups and
 * initial-value kinds are read. Encodings, math operators and image transform settings are checked
 * by name, and fromValue is checked to accept only dictionaries.
 */
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJProperty.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using Definition = QJPropertyDefinition;

// Builds a definition straight from a dictionary so each case can be written inline.
Definition definition(const QVariantMap &dictionary)
{
    return Definition(dictionary);
}

// From the cases: an id with "###" names a field, and its key path is the text after the first
// "###" up to the next one or the end, so "a#b###c#d###e" gives "c#d" and "x####y" gives "#y". Any
// other non-empty id is prefixed with "custom.", even one already starting with it, and a null or
// empty id gives empty text.
TEST(QJPropertyDefinition, KeyPathOfAnId)
{
    const struct {
        QString identifier;
        QString keyPath;
    } cases[] = {
        {QString(), ""},
        {"", ""},
        {"default###width", "width"},
        {"prefix###marginWidth###ignored", "marginWidth"},
        {"###fixedWidth", "fixedWidth"},
        {"trailing###", ""},
        {"colour", "custom.colour"},
        {"custom.x", "custom.custom.x"},
        {"two ## marks", "custom.two ## marks"},
        {"a#b###c#d###e", "c#d"},
        {"x####y", "#y"},
        {"##", "custom.##"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier.toStdString());
        // Twice: the second answer is the one kept from the first.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(QJProperty::keyPathForString(c.identifier), c.keyPath);
            // Even the null id must give non-null empty text.
            EXPECT_FALSE(QJProperty::keyPathForString(c.identifier).isNull());
        }
        // namesField is true exactly when the id contains "###", matching the split rule above.
        EXPECT_EQ(Definition::namesField(c.identifier), c.identifier.contains(QStringLiteral("###")));
    }
    EXPECT_EQ(definition({{"id", "default###borderWidth"}}).keyPath(), QStringLiteral("borderWidth"));
    // A number under "id" reads as a null identifier rather than its text form.
    EXPECT_TRUE(definition({{"id", 5}}).identifier().isNull()) << "an id that is no text counts as absent";
}

// After twenty thousand other lookups, the final check asks for the very first id again, so an
// answer no longer kept must be worked out anew and still be right.
TEST(QJPropertyDefinition, KeyPathsStayRightPastTheKeptOnes)
{
    // More ids than the answers kept, each asked for twice, then the first again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            const QString n = QString::number(i);
            ASSERT_EQ(Definition::keyPathForID(QStringLiteral("default###f") + n), QStringLiteral("f") + n);
            ASSERT_EQ(Definition::keyPathForID(QStringLiteral("c") + n), QStringLiteral("custom.c") + n);
        }
    }
    EXPECT_EQ(Definition::keyPathForID(QStringLiteral("default###f0")), QStringLiteral("f0"));
}

// An empty dictionary gives these fallbacks: slider range 0 to 100 with step 1, "True"/"False"
// texts and "#" as prefix. Units are empty but not null text, unlike identifier, title and type,
// which stay null.
TEST(QJPropertyDefinition, AbsentKeysGiveTheirDefaults)
{
    const Definition empty = definition({});
    EXPECT_TRUE(empty.identifier().isNull());
    EXPECT_TRUE(empty.title().isNull());
    EXPECT_TRUE(empty.type().isNull());
    EXPECT_EQ(empty.minimum(), 0);
    EXPECT_EQ(empty.maximum(), 100);
    EXPECT_EQ(empty.ticks(), 0);
    EXPECT_EQ(empty.increment(), 1);
    EXPECT_FALSE(empty.snap());
    EXPECT_TRUE(empty.round());
    EXPECT_EQ(empty.units(), QStringLiteral(""));
    EXPECT_FALSE(empty.units().isNull());
    EXPECT_EQ(empty.trueValue(), QStringLiteral("True"));
    EXPECT_EQ(empty.falseValue(), QStringLiteral("False"));
    EXPECT_EQ(empty.prefix(), QStringLiteral("#"));
    EXPECT_EQ(empty.argument1(), QVariant(0));
    EXPECT_EQ(empty.argument2(), QVariant(0));
    EXPECT_EQ(empty.kind(), Definition::Kind::Other);
    EXPECT_FALSE(empty.hasInspectorRow());
    EXPECT_FALSE(empty.hasEnableCondition());
    EXPECT_EQ(empty.encoding(), Definition::Encoding::None);
    EXPECT_EQ(empty.mathOperator(), Definition::MathOperator::Invalid);
    EXPECT_TRUE(empty.selectTitles().isEmpty());
}

// Limits accept numeric text with spaces and trailing units (" -5px" gives -5). Fractions truncate
// (7.9 gives 7), true counts as 1, and 1e12 is clamped to the largest int. An empty prefix is kept
// rather than replaced by "#".
TEST(QJPropertyDefinition, LimitsReadNumbersAndNumericText)
{
    const Definition given = definition({{"min", QStringLiteral(" -5px")}, {"max", 7.9}, {"ticks", true},
                                         {"increment", 1e12}, {"snap", 1}, {"round", false},
                                         {"units", "px"}, {"trueValue", "on"}, {"falseValue", "off"},
                                         {"prefix", ""}});
    EXPECT_EQ(given.minimum(), -5);
    EXPECT_EQ(given.maximum(), 7);
    EXPECT_EQ(given.ticks(), 1);
    EXPECT_EQ(given.increment(), std::numeric_limits<int>::max());
    EXPECT_TRUE(given.snap());
    EXPECT_FALSE(given.round());
    EXPECT_EQ(given.units(), QStringLiteral("px"));
    EXPECT_EQ(given.trueValue(), QStringLiteral("on"));
    EXPECT_EQ(given.falseValue(), QStringLiteral("off"));
    EXPECT_EQ(given.prefix(), QStringLiteral(""));
    // A wrong kind keeps the default.
    EXPECT_EQ(definition({{"max", QVariantList{5}}}).maximum(), 100);
}

// Type names match by exact case, so "Slider" is Other. math, rest and imageTransform have a kind
// but no inspector row. Clear values are zero for numeric kinds, false for checkbox, a 75% grey
// for colour and empty text for input, while link reports EmptyLink with no plain clear value.
TEST(QJPropertyDefinition, TypesRowsAndClearValues)
{
    using K = Definition::Kind;
    using C = Definition::ClearKind;
    const struct {
        const char *type;
        K kind;
        const char *nib;
        C clear;
        QVariant clearValue;
    } cases[] = {
        {"slider", K::Slider, "InfoSlider", C::Zero, 0},
        {"number", K::Number, "InfoNumber", C::Zero, 0},
        {"checkbox", K::Checkbox, "InfoCheckbox", C::No, false},
        {"color", K::Color, "InfoColor", C::Grey, QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f)},
        {"input", K::Input, "InfoText", C::EmptyText, QStringLiteral("")},
        {"select", K::Select, "InfoSelect", C::Zero, 0},
        {"image", K::Image, "InfoImage", C::None, QVariant()},
        {"link", K::Link, "InfoLink", C::EmptyLink, QVariant()},
        {"info", K::Info, "InfoField", C::None, QVariant()},
        {"divider", K::Divider, "InfoRule", C::None, QVariant()},
        {"math", K::Math, nullptr, C::None, QVariant()},
        {"rest", K::Rest, nullptr, C::None, QVariant()},
        {"imageTransform", K::ImageTransform, nullptr, C::None, QVariant()},
        {"Slider", K::Other, nullptr, C::None, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const Definition d = definition({{"type", c.type}});
        EXPECT_EQ(d.kind(), c.kind);
        EXPECT_EQ(d.inspectorNib(), c.nib ? QString::fromLatin1(c.nib) : QString());
        EXPECT_EQ(d.hasInspectorRow(), c.nib != nullptr);
        EXPECT_EQ(d.clearKind(), c.clear);
        EXPECT_EQ(d.clearValue(), c.clearValue);
        // A given clear value wins for every type.
        const Definition given = definition({{"type", c.type}, {"clearValue", "x"}});
        EXPECT_EQ(given.clearKind(), C::Given);
        EXPECT_EQ(given.clearValue(), QVariant(QStringLiteral("x")));
    }
}

// The stray string is skipped. A dictionary without a title shows "Untitled", and one without a
// value gives empty text, so titles and values keep the same count.
TEST(QJPropertyDefinition, SelectItemsSkipNonDictionaries)
{
    const Definition d = definition({{"type", "select"},
                                     {"items", QVariantList{QVariantMap{{"title", "One"}, {"value", 1}}, "stray",
                                                            QVariantMap{{"value", "two"}}, QVariantMap{{"title", "Three"}}}}});
    EXPECT_EQ(d.selectTitles(), (QStringList{"One", "Untitled", "Three"}));
    EXPECT_EQ(d.selectValues(), (QVariantList{1, "two", ""}));
    // An items entry that is not a list gives no values at all.
    EXPECT_TRUE(definition({{"type", "select"}, {"items", "not a list"}}).selectValues().isEmpty());
}

// A condition needs a dictionary with a non-empty id, whose key path follows the same "###" or
// "custom." rule as property ids.
TEST(QJPropertyDefinition, EnableConditions)
{
    const Definition on = definition({{"enable", QVariantMap{{"id", "default###widthMode"}, {"value", 1}}}});
    EXPECT_TRUE(on.hasEnableCondition());
    EXPECT_EQ(on.enableKeyPath(), QStringLiteral("widthMode"));
    EXPECT_EQ(on.enableValue(), QVariant(1));
    EXPECT_EQ(definition({{"enable", QVariantMap{{"id", "showTitle"}, {"value", true}}}}).enableKeyPath(),
              QStringLiteral("custom.showTitle"));
    // An empty id, a missing id, or a bare string instead of a dictionary all give no condition
    // and an empty key path.
    for (const QVariant &enable : {QVariant(QVariantMap{{"id", ""}, {"value", 1}}), QVariant(QVariantMap{{"value", 1}}),
                                   QVariant(QStringLiteral("default###widthMode"))}) {
        const Definition always = definition({{"enable", enable}});
        EXPECT_FALSE(always.hasEnableCondition());
        EXPECT_EQ(always.enableKeyPath(), QStringLiteral(""));
    }
}

// "hidden" and "Hidden" hide the row, but "HIDDEN" is taken as a named group. A "###" group is
// built in and takes the text after the first mark as its title. A non-text group falls back to
// the default group.
TEST(QJPropertyDefinition, Groups)
{
    using G = Definition::GroupKind;
    const struct {
        QVariant group;
        G kind;
        QString title;
    } cases[] = {
        {QVariant(), G::Default, QString()},
        {"hidden", G::Hidden, QString()},
        {"Hidden", G::Hidden, QString()},
        {"HIDDEN", G::Named, "HIDDEN"},
        {"10###Layout", G::BuiltIn, "Layout"},
        {"a###Border###b", G::BuiltIn, "Border"},
        {"Colours", G::Named, "Colours"},
        {7, G::Default, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group.toString().toStdString());
        QVariantMap dictionary;
        if (c.group.isValid())
            dictionary.insert(QStringLiteral("group"), c.group);
        EXPECT_EQ(definition(dictionary).groupKind(), c.kind);
        EXPECT_EQ(definition(dictionary).groupTitle(), c.title);
    }
    // An empty name gets the fixed fallback title, while a given name comes back unchanged.
    EXPECT_EQ(Definition::defaultGroupTitle(QString()), QStringLiteral("Unititled"));
    EXPECT_EQ(Definition::defaultGroupTitle(QStringLiteral("Gallery")), QStringLiteral("Gallery"));
}

// A colour default is read from text even when given as a number, but a link default must be text.
// Any other default is kept unchanged, even without a type. No default or no id gives None, and
// math, rest and imageTransform with an id take the definition itself.
TEST(QJPropertyDefinition, InitialValues)
{
    using I = Definition::InitialKind;
    const struct {
        QVariantMap dictionary;
        I kind;
    } cases[] = {
        {{{"id", "c"}, {"type", "color"}, {"default", "#ff0000"}}, I::ColourFromText},
        {{{"id", "c"}, {"type", "color"}, {"default", 5}}, I::ColourFromText},
        {{{"id", "l"}, {"type", "link"}, {"default", "https://example.org"}}, I::LinkFromText},
        {{{"id", "l"}, {"type", "link"}, {"default", 5}}, I::None},
        {{{"id", "n"}, {"type", "number"}, {"default", 5}}, I::Unchanged},
        {{{"id", "n"}, {"default", "x"}}, I::Unchanged},
        {{{"id", "n"}, {"type", "number"}}, I::None},
        {{{"type", "number"}, {"default", 5}}, I::None},
        {{{"id", "m"}, {"type", "math"}}, I::DefinitionItself},
        {{{"id", "r"}, {"type", "rest"}, {"default", 1}}, I::DefinitionItself},
        {{{"id", "t"}, {"type", "imageTransform"}}, I::DefinitionItself},
        {{{"type", "math"}}, I::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringList(c.dictionary.keys()).join(',').toStdString());
        EXPECT_EQ(definition(c.dictionary).initialKind(), c.kind);
    }
}

// Encoding names match exactly ("html" is not HTML), and any operator outside the six listed,
// including empty text, is Invalid.
TEST(QJPropertyDefinition, EncodingsAndOperators)
{
    using E = Definition::Encoding;
    const std::pair<const char *, E> encodings[] = {{"php", E::PHP}, {"js", E::JS}, {"file", E::File},
                                                    {"HTML", E::HTML}, {"HTMLAttribute", E::HTMLAttribute},
                                                    {"XML", E::XML}, {"html", E::None}, {"url", E::None}};
    for (const auto &[name, encoding] : encodings)
        EXPECT_EQ(definition({{"encode", name}}).encoding(), encoding) << name;
    using M = Definition::MathOperator;
    const std::pair<const char *, M> operators[] = {{"+", M::Plus}, {"-", M::Minus}, {"*", M::Times},
                                                    {"/", M::Divide}, {"++", M::Increment}, {"--", M::Decrement},
                                                    {"%", M::Invalid}, {"", M::Invalid}};
    for (const auto &[name, op] : operators)
        EXPECT_EQ(definition({{"operator", name}}).mathOperator(), op) << name;
    const QVariantMap nested{{"type", "math"}, {"operator", "++"}, {"arg1", 2}};
    // Arguments come back as given, whether a key name or a nested math definition, without being
    // worked out.
    const Definition math = definition({{"type", "math"}, {"arg1", "width"}, {"arg2", nested}});
    EXPECT_EQ(math.argument1(), QVariant(QStringLiteral("width")));
    EXPECT_EQ(math.argument2(), QVariant(nested));
}

TEST(QJPropertyDefinition, ImageTransformSettings)
{
    // With no image keys, the file name falls back to the id "thumb".
    const Definition::ImageTransform defaults = definition({{"id", "thumb"}}).imageTransform();
    EXPECT_TRUE(defaults.imageID.isNull());
    EXPECT_EQ(defaults.scaleMode, 0);
    EXPECT_EQ(defaults.scale, 100);
    EXPECT_TRUE(defaults.maxWidthEnable);
    EXPECT_FALSE(defaults.maxHeightEnable);
    EXPECT_EQ(defaults.maxWidth, 2000);
    EXPECT_EQ(defaults.shadowBlur, 5);
    EXPECT_EQ(defaults.shadowOffsetY, 3);
    EXPECT_TRUE(defaults.borderColor.isNull());
    EXPECT_EQ(defaults.format, Definition::ImageFormat::Original);
    EXPECT_EQ(defaults.quality, 70);
    EXPECT_EQ(defaults.fileName, QStringLiteral("thumb"));

    // Quality is read from the text "85", scale keeps its fraction 37.5, and an empty file name
    // still falls back to the id.
    const Definition::ImageTransform given =
        definition({{"id", "thumb"}, {"imageID", "%0%"}, {"imageScaleMode", 1}, {"imageScale", 37.5},
                    {"imageMaxHeightEnable", true}, {"imageRotation", -90}, {"imageBorderColor", "#102030"},
                    {"imageFormat", "jpg"}, {"imageQuality", "85"}, {"imageFilename", ""}})
            .imageTransform();
    EXPECT_EQ(given.imageID, QStringLiteral("%0%"));
    EXPECT_EQ(given.scaleMode, 1);
    EXPECT_EQ(given.scale, 37.5);
    EXPECT_TRUE(given.maxHeightEnable);
    EXPECT_EQ(given.rotation, -90);
    EXPECT_EQ(given.borderColor, QStringLiteral("#102030"));
    EXPECT_EQ(given.format, Definition::ImageFormat::JPG);
    EXPECT_EQ(given.quality, 85);
    EXPECT_EQ(given.fileName, QStringLiteral("thumb"));
    // "png" matches in any case and "jpg" gives JPG, but other names, "jpeg" among them, keep the
    // original format.
    for (const char *format : {"PNG", "png", "Png"})
        EXPECT_EQ(definition({{"imageFormat", format}}).imageTransform().format, Definition::ImageFormat::PNG);
    for (const char *format : {"gif", "ORIGINAL", "jpeg"})
        EXPECT_EQ(definition({{"imageFormat", format}}).imageTransform().format, Definition::ImageFormat::Original);
}

TEST(QJPropertyDefinition, OnlyDictionariesAreDefinitions)
{
    // Anything but a dictionary, even an empty list or invalid variant, gives an empty result.
    EXPECT_FALSE(Definition::fromValue(QStringLiteral("id")));
    EXPECT_FALSE(Definition::fromValue(QVariantList{}));
    EXPECT_FALSE(Definition::fromValue(QVariant()));
    ASSERT_TRUE(Definition::fromValue(QVariantMap{{"id", "x"}}));
    EXPECT_EQ(Definition::fromValue(QVariantMap{{"id", "x"}})->identifier(), QStringLiteral("x"));
}

} // namespace
