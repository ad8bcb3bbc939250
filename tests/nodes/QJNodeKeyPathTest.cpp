/*
 * Tests how a node reads and stores values by key path. Each store goes through the node's field
 * table, which converts the value to the field's kind or refuses it with one log line, and only
 * settable fields can be reached. The parameterised suite pairs a given value with what the key
 * path reads afterwards. The single tests cover equal values, invalid values, the empty URL,
 * stores without refresh, reading every field, a subclass's chained table and the built-in
 * property definitions. A stored change is expected to leave the hook names of generalPath on the
 * test node and drop its inner cache; a refused or equal one leaves both alone.
 */
#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJNodeFieldTable.h"

#include <QColor>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The refusal line, filled with the value's text and then the key path: a red colour stored to
// width logs "error: #ff0000 is not a valid value for width".
const QString kRefused = QStringLiteral("error: %1 is not a valid value for %2");

// The hook names a HookNode is expected to hold, in this order, after a change by key path is
// stored; the last one carries the key path, so a store to width ends with "broadcast:width".
QStringList generalPath(const QString &keyPath)
{
    return {QStringLiteral("setNeedsDisplayOnWebview"), QStringLiteral("refresh"), QStringLiteral("broadcast:") + keyPath};
}

struct StoreCase
{
    // Also becomes the generated test name, so each row needs a unique name made of letters,
    // digits and underscores.
    const char *name;
    QString keyPath;
    QVariant value;
    QVariant stored;  // what the key path reads afterwards; invalid: refused
    QString refusal;  // the value's text in the refusal line
};

// Lets gtest name the row in failure output instead of printing the struct's bytes.
void PrintTo(const StoreCase &c, std::ostream *out)
{
    *out << c.name;
}

class QJNodeKeyPathStore : public testing::TestWithParam<StoreCase>
{
};

TEST_P(QJNodeKeyPathStore, StoresConvertedValuesOrRefusesThem)
{
    const StoreCase &c = GetParam();
    const auto node = QJNode::make<HookNode>();
    // Gives the node an inner cache so a refused store can be checked to keep it.
    node->setInnerCache(QStringLiteral("<cached/>"));
    // Read before the store so a refusal can be checked to leave the old value in place.
    const QVariant before = node->valueForKeyPath(c.keyPath);

    // Made after the setup calls, so the log checks concern only the store below.
    QJLogCapture log;
    node->setValueForKeyPath(c.value, c.keyPath);

    if (c.stored.isValid()) {
        // valuesEqual alone would accept a double 50.0 for an int 50, so the metaType check that
        // follows is what holds the converted type: 50.9 to borderWidthTop must read back as the
        // int 50.
        EXPECT_TRUE(QJNodeFieldTable::valuesEqual(node->valueForKeyPath(c.keyPath), c.stored))
            << QJNodeFieldTable::describe(node->valueForKeyPath(c.keyPath)).toStdString();
        EXPECT_EQ(node->valueForKeyPath(c.keyPath).metaType(), c.stored.metaType());
        // What a stored value does besides is the live effects' concern.
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    } else {
        // Exactly one line per refusal. A list shows as its type name, so intRefusesList expects
        // "error: <QVariantList> is not a valid value for width".
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.contains(kRefused.arg(c.refusal, c.keyPath))) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(QJNodeFieldTable::valuesEqual(node->valueForKeyPath(c.keyPath), before));
        // A refused store must run none of the hooks and must keep the inner cache set before it.
        EXPECT_TRUE(node->hooks.isEmpty());
        EXPECT_FALSE(node->innerCache().isNull());
    }
}

// Wraps a link built from href in a QVariant so link fields can be given and compared like other
// values.
QVariant link(const QString &href)
{
    return QVariant::fromValue(RWLink::initWithHREF(href, false));
}

// Worked rows: 1e12 and 2^40 both clamp to 2147483647, the int maximum; " -7px" reads -7 from its
// leading digits past the space, while "wide" has none and reads 0. "custom.custom.a.b" stores
// under the id "custom.a.b", since only the first "custom." is cut, and "custom." leaves an empty
// id and is refused. A bool shows as "1" in refusals, and the getter name isLocked is refused
// although locked is settable.
INSTANTIATE_TEST_SUITE_P(
    Fields, QJNodeKeyPathStore,
    testing::Values(
        // Numbers: the one integer reader (cut toward zero, clamped, NaN 0), text included.
        StoreCase{"intFromInt", "width", 50, 50, {}},
        StoreCase{"intFromDouble", "borderWidthTop", 50.9, 50, {}},
        StoreCase{"intFromNegativeDouble", "marginWidthLeft", -3.7, -3, {}},
        StoreCase{"intClamped", "fixedWidth", 1e12, 2147483647, {}},
        StoreCase{"intFromHugeInteger", "paddingWidth", qint64(1) << 40, 2147483647, {}},
        StoreCase{"intFromNaN", "width", std::numeric_limits<double>::quiet_NaN(), 0, {}},
        StoreCase{"intFromBool", "widthMode", true, 1, {}},
        StoreCase{"intFromText", "position", "2", 2, {}},
        StoreCase{"intFromLeadingDigits", "borderRadius", " -7px", -7, {}},
        StoreCase{"intFromWords", "width", "wide", 0, {}},
        StoreCase{"intRefusesColour", "width", QColor(Qt::red), {}, "#ff0000"},
        StoreCase{"intRefusesList", "width", QVariantList{1}, {}, "<QVariantList>"},
        StoreCase{"intRefusesURL", "width", QUrl("file:///a.png"), {}, "file:///a.png"},
        // Flags.
        StoreCase{"boolFromBool", "locked", true, true, {}},
        StoreCase{"boolFromNumber", "hidden", 2, true, {}},
        StoreCase{"boolFromFraction", "borderAdvanced", 0.5, true, {}},
        StoreCase{"boolFromYes", "globalProperties", "YES", true, {}},
        StoreCase{"boolFromNo", "templateMutable", "no", false, {}},
        StoreCase{"boolSetting", "clouded", 1, true, {}},
        StoreCase{"boolRefusesMap", "renderGantry", QVariantMap{}, {}, "<QVariantMap>"},
        // Text.
        StoreCase{"text", "globalPropertiesId", "gid-1", "gid-1", {}},
        StoreCase{"textRefusesNumber", "globalContentId", 5, {}, "5"},
        StoreCase{"styledTextFromText", "attributedText", "Hello", "Hello", {}},
        StoreCase{"styledTextRefusesNumber", "attributedText", 3, {}, "3"},
        // Colours: colour values and HTML colour text.
        StoreCase{"colour", "borderColor", QColor(Qt::red), QColor(Qt::red), {}},
        StoreCase{"colourFromText", "backgroundColor", "#00ff00", QColor(0, 255, 0), {}},
        StoreCase{"colourRefusesWords", "backgroundColor", "green-ish", {}, "green-ish"},
        StoreCase{"colourRefusesNumber", "borderColor", 3, {}, "3"},
        // URLs: text is a file path, or an address when it starts with "file:".
        StoreCase{"url", "backgroundImage", QUrl::fromLocalFile("/pics/a.png"), QUrl::fromLocalFile("/pics/a.png"), {}},
        StoreCase{"urlFromPath", "backgroundImage", "/pics/b c.png", QUrl::fromLocalFile("/pics/b c.png"), {}},
        StoreCase{"urlFromFileAddress", "backgroundImage", "file:///pics/c.png", QUrl("file:///pics/c.png"), {}},
        StoreCase{"urlRefusesEmptyText", "backgroundImage", "", {}, ""},
        StoreCase{"urlRefusesNumber", "backgroundImage", 3, {}, "3"},
        // Links.
        StoreCase{"link", "link", link("https://example.org/"), link("https://example.org/"), {}},
        StoreCase{"linkRefusesText", "link", "https://example.org/", {}, "https://example.org/"},
        // The block's own values: any kind, id after the first "custom.".
        StoreCase{"custom", "custom.tint", QColor(Qt::blue), QColor(Qt::blue), {}},
        StoreCase{"customWithDots", "custom.custom.a.b", 3, 3, {}},
        StoreCase{"customList", "custom.items", QVariantList{1, "two"}, QVariantList{1, "two"}, {}},
        StoreCase{"customNeedsAnId", "custom.", 3, {}, "3"},
        // Names a key path may not reach, and names that are no field.
        StoreCase{"uid", "uid", "X", {}, "X"},
        StoreCase{"nid", "nid", "12", {}, "12"},
        StoreCase{"sliceUid", "sliceUid", "org.example", {}, "org.example"},
        StoreCase{"templateHTML", "templateHTML", "<p>", {}, "<p>"},
        StoreCase{"innerCache", "innerCache", "<p>", {}, "<p>"},
        StoreCase{"cachedInnerElementClass", "cachedInnerElementClass", "x", {}, "x"},
        StoreCase{"hoverState", "hoverState", 2, {}, "2"},
        StoreCase{"editing", "editing", true, {}, "1"},
        StoreCase{"customItems", "customItems", QVariantList{}, {}, "<QVariantList>"},
        StoreCase{"wholeCustomMap", "custom", QVariantMap{}, {}, "<QVariantMap>"},
        StoreCase{"defaults", "defaults", QVariantMap{}, {}, "<QVariantMap>"},
        StoreCase{"imageCaches", "imageCaches", QVariantMap{}, {}, "<QVariantMap>"},
        StoreCase{"children", "_children", QVariantList{}, {}, "<QVariantList>"},
        StoreCase{"parent", "_parent", "x", {}, "x"},
        StoreCase{"plugin", "plugin", "x", {}, "x"},
        StoreCase{"slice", "slice", "x", {}, "x"},
        StoreCase{"cachedSlices", "cachedSlices", QVariantList{}, {}, "<QVariantList>"},
        StoreCase{"refreshTimer", "refreshTimer", 1, {}, "1"},
        StoreCase{"textEditView", "textEditView", 1, {}, "1"},
        StoreCase{"getterName", "isLocked", true, {}, "1"},
        StoreCase{"unknown", "nonsense", 1, {}, "1"},
        StoreCase{"empty", "", 1, {}, "1"}),
    [](const testing::TestParamInfo<StoreCase> &row) { return std::string(row.param.name); });

// Each pair below equals, once converted, what the setup or the defaults left: width starts at
// 100, backgroundColor at opaque black and renderGantry at false. Neither store form may therefore
// run a hook, drop the cache or log.
TEST(QJNodeKeyPath, EqualValuesChangeNothing)
{
    const auto node = QJNode::make<HookNode>();
    node->setValueForKeyPath(true, QStringLiteral("locked"));
    node->setValueForKeyPath(QColor(Qt::red), QStringLiteral("custom.tint"));
    node->setValueForKeyPath(5, QStringLiteral("custom.count"));
    node->setValueForKeyPath(true, QStringLiteral("custom.flag"));
    node->setInnerCache(QStringLiteral("<cached/>"));
    // Clears the hooks the setup stores ran, so only the loop's stores are checked.
    node->hooks.clear();

    const QList<std::pair<QVariant, QString>> same{
        {100, "width"},          {100.0, "width"},          {"100", "width"},
        {1, "locked"},           {"yes", "locked"},         {"#000000", "backgroundColor"},
        {QColor(Qt::red), "custom.tint"}, {5.0, "custom.count"}, {1, "custom.flag"},
        {false, "renderGantry"}, {0, "renderGantry"}};
    QJLogCapture log;
    for (const auto &[value, keyPath] : same) {
        node->setValueForKeyPath(value, keyPath);
        // Both store forms are tried for every pair.
        node->setValueWithoutRefreshForKeyPath(value, keyPath);
    }
    EXPECT_TRUE(node->hooks.isEmpty()) << node->hooks.join(u',').toStdString();
    EXPECT_EQ(node->innerCache(), QStringLiteral("<cached/>"));
    EXPECT_TRUE(log.lines().isEmpty());
    // custom.count was stored as the int 5, and the loop's 5.0 compares equal to it, so the entry
    // must keep its int type.
    EXPECT_EQ(node->custom().value(QStringLiteral("count")).metaType(), QMetaType::fromType<int>())
        << "an equal value is not stored";
}

// Values of one type compare as that type does; of two number types, by value.
TEST(QJNodeKeyPath, ValuesCompareByValueAcrossNumberTypesOnly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.1 + 0.2 differs from 0.3 in its last bit, so exact double comparison calls them unequal;
    // NaN equals nothing, itself included; an invalid QVariant equals only another invalid one,
    // while an empty and a null QString are equal.
    const struct
    {
        QVariant a;
        QVariant b;
        bool equal;
    } cases[] = {
        {QVariant(), QVariant(), true},
        {QVariant(), 0, false},
        {QVariant(), QString(), false},
        {7, 7, true},
        {7, 8, false},
        {7, 7.0, true},
        {7, qlonglong(7), true},
        {true, 1, true},
        {true, true, true},
        {false, true, false},
        {0.1 + 0.2, 0.3, false},
        {nan, nan, false},
        {qulonglong(-1), qulonglong(-1), true},
        {QStringLiteral("1"), 1, true},
        {QStringLiteral("a"), QStringLiteral("a"), true},
        {QStringLiteral(""), QString(), true},
        {QColor(Qt::red), QColor(Qt::red), true},
        {QColor(Qt::red), QColor(Qt::blue), false},
        {QColor(Qt::red), QStringLiteral("#FF0000"), false},
    };
    for (const auto &c : cases) {
        // Names the pair in any failure message.
        SCOPED_TRACE(QJNodeFieldTable::describe(c.a).toStdString() + " / " + QJNodeFieldTable::describe(c.b).toStdString());
        // Both orders are checked, so valuesEqual must be symmetric for every pair.
        EXPECT_EQ(QJNodeFieldTable::valuesEqual(c.a, c.b), c.equal);
        EXPECT_EQ(QJNodeFieldTable::valuesEqual(c.b, c.a), c.equal);
    }
}

TEST(QJNodeKeyPath, NoneDoesNothing)
{
    const auto node = QJNode::make<HookNode>();
    QJLogCapture log;
    // An invalid value is dropped before any lookup: even the unknown key path logs nothing, and
    // width keeps its default 100.
    node->setValueForKeyPath(QVariant(), QStringLiteral("width"));
    node->setValueForKeyPath(QVariant(), QStringLiteral("nonsense"));
    node->setValueWithoutRefreshForKeyPath(QVariant(), QStringLiteral("width"));
    EXPECT_EQ(node->width(), 100);
    EXPECT_TRUE(node->hooks.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(QJNodeKeyPath, TheEmptyURLClearsObjectsAndCustomEntriesButNotNumbers)
{
    const QVariant emptyURL = QUrl(QString());
    const auto node = QJNode::make<HookNode>();
    node->setValueForKeyPath(QStringLiteral("/pics/a.png"), QStringLiteral("backgroundImage"));
    node->setValueForKeyPath(QStringLiteral("gid"), QStringLiteral("globalPropertiesId"));
    node->setValueForKeyPath(link(QStringLiteral("https://example.org/")), QStringLiteral("link"));
    node->setValueForKeyPath(QUrl::fromLocalFile(QStringLiteral("/pics/p.png")), QStringLiteral("custom.pic"));
    node->setWidth(40);

    struct Clear
    {
        QString keyPath;
        bool cleared;
    };
    // Cleared rows expect the key path to read none afterwards and the hook path to run. The rest
    // expect a refusal with empty value text, such as "error:  is not a valid value for width"
    // with two spaces. custom.absent clears an entry that was never set and still runs the hooks.
    const Clear clears[] = {
        {"backgroundImage", true}, {"backgroundColor", true}, {"globalPropertiesId", true}, {"link", true},
        {"attributedText", true},  {"custom.pic", true},      {"custom.absent", true},
        {"width", false},          {"locked", false},         {"uid", false},         {"nonsense", false}};
    for (const Clear &clear : clears) {
        SCOPED_TRACE(clear.keyPath.toStdString());
        // Reset on every row, because a cleared row runs the hooks and drops the cache.
        node->hooks.clear();
        node->setInnerCache(QStringLiteral("<cached/>"));
        const QVariant before = node->valueForKeyPath(clear.keyPath);
        QJLogCapture log;
        node->setValueForKeyPath(emptyURL, clear.keyPath);
        if (clear.cleared) {
            EXPECT_FALSE(node->valueForKeyPath(clear.keyPath).isValid());
            // The store never holds the link fields: clearing one is not handed on.
            const bool isLink = clear.keyPath == QLatin1String("globalPropertiesId");
            // mid(0, 2) keeps setNeedsDisplayOnWebview and refresh and leaves out the broadcast
            // entry.
            EXPECT_EQ(node->hooks, isLink ? generalPath(clear.keyPath).mid(0, 2) : generalPath(clear.keyPath));
            EXPECT_TRUE(node->innerCache().isNull());
            EXPECT_TRUE(log.lines().isEmpty());
        } else {
            EXPECT_TRUE(QJNodeFieldTable::valuesEqual(node->valueForKeyPath(clear.keyPath), before));
            EXPECT_TRUE(node->hooks.isEmpty());
            EXPECT_TRUE(log.contains(kRefused.arg(QString(), clear.keyPath)));
        }
    }
    // The cleared custom entry is removed from the map, not kept with an empty value.
    EXPECT_FALSE(node->custom().contains(QStringLiteral("pic")));
    // width keeps the 40 set before the loop, since its clear was refused.
    EXPECT_EQ(node->width(), 40);
}

TEST(QJNodeKeyPath, WithoutRefreshStoresAndDropsOnlyTheInnerCache)
{
    const auto parent = QJNode::make();
    const auto node = QJNode::make<HookNode>();
    parent->addNode(node);
    parent->setInnerCache(QStringLiteral("<cached/>"));
    node->setInnerCache(QStringLiteral("<cached/>"));
    node->hooks.clear();
    QJLogCapture log;
    // The text "12" converts to 12 as in a refreshing store, but no hooks run; the inner cache is
    // dropped on both the node and its parent.
    node->setValueWithoutRefreshForKeyPath(QStringLiteral("12"), QStringLiteral("borderRadiusTopLeft"));
    EXPECT_EQ(node->borderRadiusTopLeft(), 12);
    EXPECT_TRUE(node->innerCache().isNull());
    EXPECT_TRUE(parent->innerCache().isNull());
    EXPECT_TRUE(node->hooks.isEmpty());

    // The same field rules apply without refresh: uid stays unreachable and the refusal is logged.
    node->setValueWithoutRefreshForKeyPath(1, QStringLiteral("uid"));
    EXPECT_TRUE(log.contains(kRefused.arg(QStringLiteral("1"), QStringLiteral("uid"))));
}

TEST(QJNodeKeyPath, EveryFieldReads)
{
    const auto parent = QJNode::make();
    const auto node = QJNode::make();
    parent->addNode(node);
    // Sets one custom entry so both the whole custom map and a single entry can be read.
    node->setValueForKeyPath(QStringLiteral("v"), QStringLiteral("custom.k"));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("nid")), QVariant(node->nid()));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("uid")), QVariant(node->uid()));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("templateHTML")), QVariant(QStringLiteral("%cairn%")));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("locked")), QVariant(false));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("editing")), QVariant(false));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("backgroundColor")), QVariant(QColor::fromRgbF(0, 0, 0, 1)));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom")).toMap().value(QStringLiteral("k")), QVariant("v"));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.k")), QVariant("v"));
    // _parent reads the parent node as a shared_ptr held in the QVariant.
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("_parent")).value<std::shared_ptr<QJNode>>(), parent);
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("custom.missing")).isValid());
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("sliceUid")).isValid()) << "an unset text reads none";
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("backgroundImage")).isValid());
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("plugin")).isValid());
    QJLogCapture log;
    // Only this read is captured: an unknown name reads none and logs one line.
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("nonsense")).isValid());
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(QJNodeKeyPath, PropertyListFormFieldsAreTheDefaultFieldsOfTheBlockForm)
{
    QStringList plistForm;
    // Collects the base table's fields marked for the property-list form; each of them must also
    // be settable.
    for (const QJNodeField *field : QJNode::make()->fieldTable().fields()) {
        if (field->isPlistForm()) {
            plistForm << field->name;
            EXPECT_TRUE(field->isSettable()) << field->name.toStdString();
        }
    }
    plistForm.sort();
    QStringList expected{"backgroundMode", "backgroundColor", "backgroundImage", "borderAdvanced", "borderColor",
                         "borderWidth", "borderWidthTop", "borderWidthBottom", "borderWidthLeft", "borderWidthRight",
                         "borderRadiusAdvanced", "borderRadius", "borderRadiusTopLeft", "borderRadiusTopRight",
                         "borderRadiusBottomLeft", "borderRadiusBottomRight", "marginAdvanced", "marginWidth",
                         "marginWidthTop", "marginWidthBottom", "marginWidthLeft", "marginWidthRight",
                         "paddingAdvanced", "paddingWidth", "paddingWidthTop", "paddingWidthBottom",
                         "paddingWidthLeft", "paddingWidthRight", "widthMode", "width", "fixedWidth"};
    // Both lists are sorted so the comparison ignores table order; any extra or missing field
    // fails it.
    expected.sort();
    EXPECT_EQ(plistForm, expected);
}

// A class with a field of its own, as the element classes add theirs.
class ScaledNode : public HookNode
{
public:
    explicit ScaledNode(Key key) : HookNode(key) {}

    // Returns one table shared by every ScaledNode, built on first call and chained to
    // baseFieldTable(), so lookups the subclass does not answer fall through to the base fields.
    // The table's single Real field reads and writes scale through static_cast, so it relies on
    // being used only with ScaledNode objects.
    const QJNodeFieldTable &fieldTable() const override
    {
        static const QJNodeFieldTable table(
            &baseFieldTable(),
            {{QStringLiteral("scale"), QJNodeFieldKind::Real, QJNodeField::Settable,
              [](const QJNode &node) { return QVariant(static_cast<const ScaledNode &>(node).scale); },
              [](QJNode &node, const QVariant &value) { static_cast<ScaledNode &>(node).scale = value.toDouble(); }}});
        return table;
    }

    double scale = 100.0;
};

TEST(QJNodeKeyPath, ClassTablesChainToTheBaseAndRealFieldsReadLeadingDecimals)
{
    const auto node = QJNode::make<ScaledNode>();
    // Worked rows: "12.5abc" reads 12.5 from its leading decimals, "abc" has none and reads 0.0,
    // and true reads 1.0. Each row checks the member directly, not through the key path.
    const QList<std::pair<QVariant, double>> cases{
        {QStringLiteral("50"), 50.0}, {QStringLiteral("12.5abc"), 12.5}, {QStringLiteral("-0.25"), -0.25},
        {QStringLiteral("abc"), 0.0}, {true, 1.0},                        {7, 7.0}};
    for (const auto &[value, expected] : cases) {
        node->setValueForKeyPath(value, QStringLiteral("scale"));
        EXPECT_EQ(node->scale, expected) << QJNodeFieldTable::describe(value).toStdString();
    }
    QJLogCapture log;
    // A colour is refused with one log line, as it is for integer fields.
    node->setValueForKeyPath(QColor(Qt::red), QStringLiteral("scale"));
    EXPECT_EQ(log.lines().size(), 1);
    node->setValueForKeyPath(30, QStringLiteral("width"));
    EXPECT_EQ(node->width(), 30) << "the base class's fields are still reached";
    // The chain runs only from subclass to base: a plain node's table has no scale field.
    EXPECT_EQ(QJNode::make()->fieldTable().field(QStringLiteral("scale")), nullptr);
}

// Every row of the base node's built-in definitions edits a settable field of
// the kind its control writes, and every enable condition names such a field.
TEST(QJNodeKeyPath, BuiltInDefinitionsReachSettableFieldsOfTheirKind)
{
    const QVariantList definitions =
        QJNode::make()->defaultControls().value(QStringLiteral("properties")).toList();
    ASSERT_FALSE(definitions.isEmpty());
    const QJNodeFieldTable &table = QJNode::make()->fieldTable();
    // The field kinds each control kind may edit. A control kind missing from this map reads an
    // empty list from value(), so its row fails the kind check.
    const QMap<QJPropertyDefinition::Kind, QList<QJNodeFieldKind>> kinds{
        {QJPropertyDefinition::Kind::Slider, {QJNodeFieldKind::Int, QJNodeFieldKind::Real}},
        {QJPropertyDefinition::Kind::Number, {QJNodeFieldKind::Int, QJNodeFieldKind::Real}},
        {QJPropertyDefinition::Kind::Select, {QJNodeFieldKind::Int}},
        {QJPropertyDefinition::Kind::Checkbox, {QJNodeFieldKind::Bool}},
        {QJPropertyDefinition::Kind::Color, {QJNodeFieldKind::Color}},
        {QJPropertyDefinition::Kind::Input, {QJNodeFieldKind::String}},
        {QJPropertyDefinition::Kind::Image, {QJNodeFieldKind::URL}},
        {QJPropertyDefinition::Kind::Link, {QJNodeFieldKind::Link}}};
    for (const QVariant &entry : definitions) {
        const auto definition = QJPropertyDefinition::fromValue(entry);
        ASSERT_TRUE(definition);
        const QString id = definition->identifier();
        // Dividers and info rows edit no field and are not checked.
        if (definition->kind() == QJPropertyDefinition::Kind::Divider || definition->kind() == QJPropertyDefinition::Kind::Info)
            continue;
        const QJNodeField *field = table.field(definition->keyPath());
        ASSERT_TRUE(field && field->isSettable()) << id.toStdString();
        EXPECT_TRUE(id.startsWith(QStringLiteral("default###"))) << id.toStdString();
        EXPECT_TRUE(kinds.value(definition->kind()).contains(field->kind)) << id.toStdString();
        // An enable condition must name a settable field too, looked up in the same table.
        if (definition->hasEnableCondition()) {
            const QJNodeField *enable = table.field(definition->enableKeyPath());
            EXPECT_TRUE(enable && enable->isSettable()) << definition->enableIdentifier().toStdString();
        }
    }
}

} // namespace
