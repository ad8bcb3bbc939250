/*
 * Tests how nodes are built from element ids and block definitions, how template items become
 * child trees, and how dictionaries configure a node. It also tests how a node is written back as
 * a form dictionary and as a property-list template. QJInstantiationFixtures supplies sample and
 * fixture bundles, and QJLogCapture collects the log lines the tests search. Two local subclasses
 * stand in for a node with a global store and for a form that cannot be written. Tree checks read
 * each first level through childClasses, which names a child by placeholder kind or slice uid.
 */
#include "QJInstantiationFixtures.h"
#include "QJNodeTestSupport.h"

#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJStyledText.h"
#include "host/RMColor.h"
#include "foundation/QJValueReader.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QDir>

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

namespace {

// A node whose global store answers from a table, and counts the questions.
class GlobalNode : public HookNode
{
public:
    explicit GlobalNode(Key key) : HookNode(key) {}
    // Records each gid before answering, so tests see whether and in which order the store was
    // asked; an unknown gid answers an empty map rather than no value, because toMap on the
    // missing entry's invalid QVariant is empty.
    std::optional<QVariantMap> propertiesForGid(const QString &gid) const override
    {
        asked << gid;
        return store.value(gid).toMap();
    }
    // Table from gid to property map that the override reads; tests fill it before configuring.
    QVariantMap store;
    // Mutable because the const override appends to it.
    mutable QStringList asked;
};

// A node whose form holds a value no property list can hold.
class UnwritableNode : public QJNode
{
public:
    explicit UnwritableNode(Key key) : QJNode(key) {}
    // A QUrl is the value the property-list writer rejects in PlistTemplateAnswersTheErrorText, so
    // plistTemplate on this node takes its failure path.
    QVariantMap plistEncodedDictionary() const override { return {{u"x"_s, QUrl(u"https://example.org"_s)}}; }
};

// Names each direct child by its placeholder kind, such as text or image, or by slice uid when
// placeholderKindOf gives a null string, so a tree's first level compares as one list.
QStringList childClasses(const QJNode &node)
{
    QStringList names;
    for (const auto &child : node._children()) {
        const QString kind = QJNode::placeholderKindOf(*child);
        names << (kind.isNull() ? child->sliceUid() : kind);
    }
    return names;
}

} // namespace

TEST(QJNodeBuilding, ElementIdsBuildTheirClass)
{
    QJInstantiationFixtures fixtures;
    // Each reserved element id maps to one concrete class, while a block uid present in the
    // fixtures gives a plain QJNode.
    const std::pair<QString, const std::type_info *> cases[] = {
        {u"%text%"_s, &typeid(QJNodeText)},   {u"%html%"_s, &typeid(QJNodeHTML)},
        {u"%cloud%"_s, &typeid(QJNodeCloud)}, {u"%cloudImage%"_s, &typeid(QJNodeCloudImage)},
        {u"%image%"_s, &typeid(QJNodeImage)}, {u"%cairn%"_s, &typeid(QJNodeContainer)},
        {u"org.example.cairns.headline"_s, &typeid(QJNode)},
    };
    for (const auto &[uid, type] : cases) {
        const auto node = QJNode::nodeWithSliceUid(uid);
        ASSERT_TRUE(node) << uid.toStdString();
        // typeid on the dereferenced pointer gives the dynamic type, so a subclass of the expected
        // class would fail this check.
        EXPECT_EQ(typeid(*node), *type) << uid.toStdString();
        EXPECT_TRUE(node->_children().isEmpty());
        // A freshly built node is detached: no children and no plugin until it is added to a page.
        EXPECT_FALSE(node->plugin());
    }
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(QJNode::nodeWithSliceUid(u"%image%"_s));
    EXPECT_TRUE(image->pendingImageURL().isEmpty());

    // A block node takes its slice's uid, template markup and custom-item definitions, yet holds
    // no custom values.
    const auto block = QJNode::nodeWithSliceUid(u"org.example.cairns.headline"_s);
    EXPECT_EQ(block->sliceUid(), u"org.example.cairns.headline"_s);
    EXPECT_TRUE(block->templateHTML().startsWith(u"<div class=\"headline\""_s));
    EXPECT_FALSE(block->customItems().isEmpty());
    EXPECT_TRUE(block->custom().isEmpty()) << "the caller instantiates";

    // Capture starts before the lookup so the miss's line is caught; an unknown uid gives a null
    // pointer, not a placeholder node.
    QJLogCapture log;
    EXPECT_FALSE(QJNode::nodeWithSliceUid(u"org.example.none"_s));
    EXPECT_TRUE(log.contains(u"No slice found for UID: 'org.example.none'"_s));
}

TEST(QJNodeBuilding, UserBlockWithoutSavedNodeGivesNone)
{
    QJLogCapture log;
    // A user block with no stored node yields a null pointer and a log line rather than an empty
    // node.
    EXPECT_FALSE(QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"Unsaved Note"_s)));
    EXPECT_TRUE(log.contains(u"holds no saved node"_s));
}

// The sample's cairn.dat (scripts/write-user-block-data.sh) decodes to the saved
// block, not to a fresh node of the user block's own type.
TEST(QJNodeBuilding, UserBlockGivesItsSavedNode)
{
    QJInstantiationFixtures fixtures;
    const auto node = QJNode::nodeWithSlice(QJInstantiationFixtures::example(u"Saved Note"_s));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->sliceUid(), u"org.example.cairns.headline"_s);
    EXPECT_EQ(node->custom().value(u"title"_s), QVariant(u"Remember the stones"_s));
    // images() is optional; value_or lets an absent list compare as an empty one.
    EXPECT_EQ(node->images().value_or(QStringList()), QStringList{u"note-picture.png"_s}) << "the bundle's \"images\" entry";
    // Its archived address points into the page it was saved from; the picture is the bundle's file of that name.
    EXPECT_EQ(node->backgroundImage().toLocalFile(),
              QDir(QJInstantiationFixtures::example(u"Saved Note"_s)->path()).filePath(u"Contents/Resources/note-picture.png"_s));
    // Written in the form every saved user block has: the node is the root object.
    QJKeyedUnarchiver data(QJInstantiationFixtures::example(u"Saved Note"_s)->userData());
    // Reads the raw user data directly, apart from nodeWithSlice, to check it has a root entry.
    EXPECT_TRUE(data.containsValueForKey(u"root"_s));
}

TEST(QJNodeBuilding, TemplateTreeFromTheStarterSample)
{
    QJInstantiationFixtures fixtures;
    const auto slice = QJInstantiationFixtures::example(u"Starter Template"_s);
    const auto root = QJNode::nodeWithSlice(slice);
    ASSERT_TRUE(root);
    // A template's root is a mutable container with no slice: null uid, no slice object, and
    // markup that is only the container placeholder %cairn%.
    EXPECT_TRUE(root->templateMutable());
    EXPECT_TRUE(root->sliceUid().isNull());
    EXPECT_FALSE(root->slice());
    EXPECT_EQ(root->templateHTML(), u"%cairn%"_s);
    // Template items keep their order; the image item is named by kind, the other three by block
    // uid.
    EXPECT_EQ(childClasses(*root), (QStringList{u"org.example.cairns.headline"_s, u"image"_s,
                                                u"org.example.cairns.columns"_s, u"org.example.cairns.contact"_s}));

    const auto headline = root->_children().at(0);
    EXPECT_TRUE(headline->templateMutable());
    // Entries of the item's dictionary land in custom, the mutable flag among them, while the
    // margin and background colour show form keys applied as fields.
    EXPECT_EQ(headline->custom().value(u"title"_s), QVariant(u"Our stones"_s));
    EXPECT_EQ(headline->custom().value(u"mutable"_s), QVariant(true)) << "also a custom value";
    EXPECT_EQ(headline->marginWidth(), 20);
    EXPECT_EQ(headline->backgroundColor(), RMColor::colorWithHTMLColorString(u"#F0F0E8"_s));

    const auto image = std::dynamic_pointer_cast<QJNodeImage>(root->_children().at(1));
    // A template picture is kept as pendingImageURL, resolved to a local file under the sample
    // bundle's Contents/Resources folder.
    EXPECT_FALSE(image->templateMutable()) << "no \"mutable\" entry";
    EXPECT_EQ(image->pendingImageURL().toLocalFile(),
              QDir(slice->path()).filePath(u"Contents/Resources/pictures/welcome.png"_s));

    // The columns' own children are built first, then its template claims them.
    const auto columns = root->_children().at(2);
    // The size assertion guards the at(0) below.
    ASSERT_GE(columns->_children().size(), 2);
    EXPECT_TRUE(columns->_children().at(0)->templateMutable());
    // Values of the columns item itself still reach its custom map after its children are claimed.
    EXPECT_EQ(columns->custom().value(u"count"_s), QVariant(2));
}

TEST(QJNodeBuilding, BadItemsAreSkippedAndFilesStayInTheBundle)
{
    QJInstantiationFixtures fixtures;
    QJLogCapture log;
    const auto slice = QJInstantiationFixtures::fixture(u"Bad Items"_s);
    const auto root = QJNode::nodeWithSlice(slice);
    ASSERT_TRUE(root);
    // Only six children remain; the two items skipped with the log lines below leave no child, and
    // the others keep their order.
    EXPECT_EQ(childClasses(*root),
              (QStringList{u"text"_s, u"image"_s, u"image"_s, u"image"_s, u"slice"_s, u"slice"_s}));
    EXPECT_TRUE(log.contains(u"a template item that is not a dictionary is skipped"_s));
    EXPECT_TRUE(log.contains(u"a template item without a type is skipped"_s));
    EXPECT_TRUE(log.contains(u"No slice found for UID: 'org.example.test.nowhere'"_s));
    EXPECT_EQ(root->_children().at(0)->attributedText().value<QJStyledText>(), QJStyledText(u"kept"_s));

    // Reads the unresolved picture of the image child at index.
    const auto picture = [&](int index) {
        return std::dynamic_pointer_cast<QJNodeImage>(root->_children().at(index))->pendingImageURL();
    };
    EXPECT_TRUE(picture(1).isEmpty()) << "\"%assetPath%/../..\" leaves the bundle";
    // Of the three pictures only the one that resolves under the bundle survives, as the resolved
    // local path.
    EXPECT_EQ(picture(2).toLocalFile(), QDir(slice->path()).filePath(u"Contents/Resources/pictures/inside.png"_s));
    EXPECT_TRUE(picture(3).isEmpty()) << "a file: address outside the bundle";
    // Background images on the two slice children follow the same rule: the outside one is
    // dropped, the inside one resolved.
    EXPECT_TRUE(root->_children().at(4)->backgroundImage().isEmpty());
    EXPECT_EQ(root->_children().at(5)->backgroundImage().toLocalFile(),
              QDir(slice->path()).filePath(u"Contents/Resources/pictures/inside.png"_s));
    EXPECT_TRUE(log.contains(u"'/etc/passwd' is not a file of the block's bundle"_s));
    // The picture is the element's, kept for the store; no key path is asked to take it.
    EXPECT_FALSE(log.contains(u"imageURL"_s));
}

TEST(QJNodeBuilding, TemplatesThatContainThemselvesAreCut)
{
    QJInstantiationFixtures fixtures;
    QJLogCapture log;
    const auto self = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"Self"_s));
    ASSERT_TRUE(self);
    // The self-including item is cut, leaving only the text and html children.
    EXPECT_EQ(childClasses(*self), (QStringList{u"text"_s, u"html"_s}));
    EXPECT_TRUE(log.contains(u"the template org.example.test.self contains itself"_s));

    const auto ping = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"Ping"_s));
    ASSERT_TRUE(ping);
    ASSERT_EQ(ping->_children().size(), 2);
    // Ping's second child keeps only an html item, so the repeat below it goes no further.
    EXPECT_EQ(childClasses(*ping->_children().at(1)), (QStringList{u"html"_s}));

    // Items nested deeper than the limit are skipped.
    QVariantMap item{{u"type"_s, u"%cairn%"_s}};
    // Wraps the item 40 more times, giving 41 nested containers, more than the 32 levels the
    // builder keeps.
    for (int i = 0; i < 40; ++i)
        item = {{u"type"_s, u"%cairn%"_s}, {u"cairns"_s, QVariantList{item}}};
    const auto root = QJNode::make();
    root->addTemplateCairns(QVariantList{item}, nullptr);
    int depth = 0;
    // Follows first children down from the root, counting one per level, so depth equals the
    // number of nested containers built.
    for (auto node = root; !node->_children().isEmpty(); node = node->_children().first())
        ++depth;
    EXPECT_EQ(depth, 32);
    EXPECT_TRUE(log.contains(u"template items nest deeper than 32"_s));
}

TEST(QJNodeBuilding, ConfigureAppliesSpecialKeysAndDefersGlobalLinks)
{
    QJLogCapture log;
    const auto node = QJNode::make<GlobalNode>();
    node->store = {{u"g1"_s, QVariantMap{{u"custom.colour"_s, u"#ff0000"_s}}},
                   {u"c1"_s, QVariantMap{{u"content"_s, u"Shared"_s}}}};
    // One dictionary mixes the special keys (type, cairns, content and the global flags and ids),
    // custom values, default### form keys valid and not, and an empty key.
    const QVariantMap dictionary = {
        {u"type"_s, u"ignored"_s},
        {u"cairns"_s, QVariantList{QVariantMap{{u"type"_s, u"%text%"_s}}}},
        {u"content"_s, u"Hello"_s},
        {u"globalProperties"_s, true},
        {u"globalPropertiesId"_s, u"g1"_s},
        {u"globalContent"_s, true},
        {u"globalContentId"_s, u"c1"_s},
        {u"footer"_s, u"#footer"_s},
        {u"accent"_s, u"#00ff00"_s},
        {u"default###width"_s, u"40"_s},
        {u"default###bogus"_s, 1},
        {u"default###uid"_s, u"stolen"_s},
        {u""_s, u"no path"_s},
    };
    // The node has no plugin yet, so the global ids are only recorded.
    node->configureWithDictionary(dictionary, true);
    // Styled text, which linked texts and the store take; a plain string they refuse.
    ASSERT_EQ(node->attributedText().metaType(), QMetaType::fromType<QJStyledText>());
    EXPECT_EQ(node->attributedText().value<QJStyledText>(), QJStyledText(u"Hello"_s));
    EXPECT_EQ(node->globalPropertiesId(), u"g1"_s);
    EXPECT_FALSE(node->globalProperties()) << "a detached node is linked later";
    EXPECT_FALSE(node->globalContent());
    // The store was never asked, since linking waited for a plugin.
    EXPECT_TRUE(node->asked.isEmpty());
    EXPECT_EQ(node->custom().value(u"footer"_s), QVariant(u"#footer"_s)) << "text that names no colour stays";
    // Custom strings that parse as colours are stored as QColor; #00ff00 gives QColor(0, 255, 0).
    EXPECT_EQ(node->custom().value(u"accent"_s), QVariant(QColor(0, 255, 0)));
    // default###width applies the string 40 to the int field width.
    EXPECT_EQ(node->width(), 40);
    // uid is refused as a form key, so the node keeps its own.
    EXPECT_NE(node->uid(), u"stolen"_s);
    EXPECT_TRUE(log.contains(u"is not a valid value for bogus"_s));
    EXPECT_TRUE(log.contains(u"is not a valid value for uid"_s));
    // The cairns entry adds no children through this call, and type is consumed rather than stored
    // as custom.
    EXPECT_TRUE(node->_children().isEmpty());
    EXPECT_FALSE(node->custom().contains(u"type"_s));

    // With a plugin set, the same dictionary links both ids, asking the store for g1 and then c1.
    const auto page = std::make_shared<FakePlugin>();
    node->setPlugin(page);
    node->configureWithDictionary(dictionary, true);
    EXPECT_EQ(node->asked, (QStringList{u"g1"_s, u"c1"_s}));
    EXPECT_TRUE(node->globalProperties());
    EXPECT_TRUE(node->globalContent());
    // The g1 entry's custom.colour key path lands in custom as colour, parsed to red.
    EXPECT_EQ(node->custom().value(u"colour"_s), QVariant(QColor(255, 0, 0)));
    EXPECT_EQ(node->attributedText(), QVariant(u"Shared"_s));

    // A false flag is an ordinary custom value; key paths go as they are.
    const auto plain = QJNode::make();
    plain->configureWithDictionary({{u"globalProperties"_s, false}}, true);
    EXPECT_EQ(plain->custom().value(u"globalProperties"_s), QVariant(false));
    // With the second argument false, key paths still reach their targets: custom.a in custom,
    // borderWidth as the field.
    plain->configureWithDictionary({{u"custom.a"_s, 1}, {u"borderWidth"_s, 3}}, false);
    EXPECT_EQ(plain->custom().value(u"a"_s), QVariant(1));
    EXPECT_EQ(plain->borderWidth(), 3);
}

TEST(QJNodeBuilding, ReconfigureSetsFieldsWithoutLiveEffects)
{
    QJLogCapture log;
    const auto node = QJNode::make<HookNode>();
    // Reconfigure sets known fields directly; none of the hook records may appear.
    node->reconfigureWithDictionary({{u"width"_s, 30}, {u"borderColor"_s, u"#ff0000"_s}, {u"index"_s, 4},
                                     {u"default"_s, 1}, {u"type"_s, u"x"_s}, {u"custom.x"_s, 1}, {u"nothing"_s, 2}});
    EXPECT_EQ(node->width(), 30);
    EXPECT_EQ(node->borderColor(), QColor(255, 0, 0));
    EXPECT_TRUE(node->hooks.isEmpty()) << node->hooks.join(u',').toStdString();
    // default, type and custom.x leave custom empty; custom.x and nothing are logged as invalid,
    // while index is accepted without a log line.
    EXPECT_TRUE(node->custom().isEmpty());
    EXPECT_TRUE(log.contains(u"is not a valid value for custom.x"_s));
    EXPECT_TRUE(log.contains(u"is not a valid value for nothing"_s));
    EXPECT_FALSE(log.contains(u"for index"_s));
}

TEST(QJNodeBuilding, FormWritesFieldsOnlyWhereTheyHaveAnEffect)
{
    // Each case sets up a fresh node and gives the exact form dictionary plistEncodedDictionary
    // must return.
    struct Case {
        const char *name;
        std::function<void(QJNode &)> setUp;
        QVariantMap form;
    };
    // Form keys carry the default### prefix; key("width") gives default###width.
    const auto key = [](const char *name) { return u"default###"_s + QLatin1String(name); };
    // The cases show the rules: an advanced border with no side width writes nothing. Advanced
    // border, corner and padding groups write all four sides plus their flag, and the border group
    // adds its colour. A mode writes its paired value; widthMode 3 alone brings fixedWidth 250.
    // Custom values other than addresses and lists keep their type, with colours as hex text.
    const Case cases[] = {
        {"a new node writes nothing", [](QJNode &) {}, {}},
        {"advanced border with no side", [](QJNode &n) { n.setBorderAdvanced(true); n.setBorderWidth(3); }, {}},
        {"plain border", [](QJNode &n) { n.setBorderWidth(2); n.setBorderColor(QColor(255, 0, 0)); },
         {{key("borderColor"), u"#ff0000"_s}, {key("borderWidth"), 2}}},
        {"advanced border", [](QJNode &n) { n.setBorderAdvanced(true); n.setBorderWidthLeft(1); },
         {{key("borderAdvanced"), true}, {key("borderColor"), u"#000000"_s}, {key("borderWidthTop"), 0},
          {key("borderWidthBottom"), 0}, {key("borderWidthLeft"), 1}, {key("borderWidthRight"), 0}}},
        {"corner radius", [](QJNode &n) { n.setBorderRadius(4); }, {{key("borderRadius"), 4}}},
        {"advanced corners", [](QJNode &n) { n.setBorderRadiusAdvanced(true); n.setBorderRadiusTopRight(2); },
         {{key("borderRadiusAdvanced"), true}, {key("borderRadiusTopLeft"), 0}, {key("borderRadiusTopRight"), 2},
          {key("borderRadiusBottomLeft"), 0}, {key("borderRadiusBottomRight"), 0}}},
        {"margin and padding", [](QJNode &n) { n.setMarginWidth(5); n.setPaddingAdvanced(true); n.setPaddingWidthTop(1); },
         {{key("marginWidth"), 5}, {key("paddingAdvanced"), true}, {key("paddingWidthTop"), 1},
          {key("paddingWidthBottom"), 0}, {key("paddingWidthLeft"), 0}, {key("paddingWidthRight"), 0}}},
        {"background colour", [](QJNode &n) { n.setBackgroundMode(1); n.setBackgroundColor(QColor(0, 0, 255)); },
         {{key("backgroundMode"), 1}, {key("backgroundColor"), u"#0000ff"_s}}},
        {"background image", [](QJNode &n) { n.setBackgroundMode(2); n.setBackgroundImage(QUrl::fromLocalFile(u"/b/x.png"_s)); },
         {{key("backgroundMode"), 2}, {key("backgroundImage"), u"/b/x.png"_s}}},
        {"stored background image", [](QJNode &n) { n.setBackgroundMode(2); n.setBackgroundImage(QUrl(u"5A7E%20x.png"_s)); },
         {{key("backgroundMode"), 2}, {key("backgroundImage"), u"5A7E x.png"_s}}},
        {"width in percent", [](QJNode &n) { n.setWidthMode(1); n.setWidth(80); },
         {{key("widthMode"), 1}, {key("width"), 80}}},
        {"floating fixed width", [](QJNode &n) { n.setWidthMode(3); }, {{key("widthMode"), 3}, {key("fixedWidth"), 250}}},
        {"custom values keep their kind", [](QJNode &n) {
             // A slice uid makes the form carry type, and it overrides the custom type entry t.
             n.setSliceUid(u"org.example.b"_s);
             n.setCustom({{u"i"_s, 3}, {u"r"_s, 2.5}, {u"b"_s, true}, {u"s"_s, u"x"_s}, {u"c"_s, QColor(1, 2, 3)},
                          {u"u"_s, QUrl(u"https://example.org"_s)}, {u"l"_s, QVariantList{1}}, {u"type"_s, u"t"_s}});
         },
         {{u"type"_s, u"org.example.b"_s}, {u"i"_s, 3}, {u"r"_s, 2.5}, {u"b"_s, true}, {u"s"_s, u"x"_s},
          {u"c"_s, u"#010203"_s}}},
    };
    for (const Case &c : cases) {
        const auto node = QJNode::make();
        c.setUp(*node);
        const QVariantMap form = node->plistEncodedDictionary();
        EXPECT_EQ(form, c.form) << c.name;
        // QVariant equality can convert between types, so meta types are compared too, keeping 2
        // from passing as 2.0 or a colour string as a QColor.
        for (auto it = c.form.cbegin(); it != c.form.cend(); ++it)
            EXPECT_EQ(form.value(it.key()).metaType(), it.value().metaType()) << c.name << " " << it.key().toStdString();
    }
    // The container's form holds only type and nested cairns; the border width set on it does not
    // appear, and its empty child still gets its own entry.
    const auto container = QJNode::make<QJNodeContainer>();
    container->setBorderWidth(3);
    container->addNode(QJNode::make<QJNodeContainer>());
    EXPECT_EQ(container->plistEncodedDictionary(),
              (QVariantMap{{u"type"_s, u"%cairn%"_s}, {u"cairns"_s, QVariantList{QVariantMap{{u"type"_s, u"%cairn%"_s}}}}}));
}

TEST(QJNodeBuilding, PlistTemplateRoundTrips)
{
    QJInstantiationFixtures fixtures;
    const auto node = QJNode::nodeWithSliceUid(u"org.example.cairns.headline"_s);
    ASSERT_TRUE(node);
    node->populateTemplate();
    node->setCustom({{u"level"_s, 2}, {u"ratio"_s, 0.75}, {u"showRule"_s, false}, {u"title"_s, u"Round"_s},
                     {u"titleColour"_s, QColor(0x12, 0x34, 0x56)}, {u"titleLink"_s, QUrl(u"https://x"_s)}});
    node->setMarginWidth(7);
    node->setBackgroundMode(1);
    node->setBackgroundColor(QColor(9, 8, 7));
    const auto box = QJNode::make<QJNodeContainer>();
    node->addNode(box);

    // plistTemplate wraps the node's form in a template bundle's property list with placeholder
    // identifier, title and type, the forms under cairns.
    const QString xml = node->plistTemplate();
    QString error;
    const QVariantMap wrapper = QJPropertyList::read(xml.toUtf8(), &error).toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(wrapper.value(u"CFBundleIdentifier"_s), QVariant(u"com.yourname.template.templatename"_s));
    EXPECT_EQ(wrapper.value(u"title"_s), QVariant(u"Untitled Template"_s));
    EXPECT_EQ(wrapper.value(u"type"_s), QVariant(u"template"_s));

    const auto root = QJNode::make();
    // Feeding the cairns entry back through addTemplateCairns rebuilds one child, which must match
    // the original.
    root->addTemplateCairns(wrapper.value(u"cairns"_s), nullptr);
    ASSERT_EQ(root->_children().size(), 1);
    const auto copy = root->_children().first();
    EXPECT_EQ(copy->sliceUid(), node->sliceUid());
    const QVariantMap custom = copy->custom();
    EXPECT_EQ(custom.value(u"level"_s).toInt(), 2);
    // level must still be a number after passing through the XML text, not a string.
    EXPECT_TRUE(QJValueReader::isNumber(custom.value(u"level"_s)));
    EXPECT_EQ(custom.value(u"ratio"_s), QVariant(0.75));
    EXPECT_EQ(custom.value(u"showRule"_s), QVariant(false));
    EXPECT_EQ(custom.value(u"title"_s), QVariant(u"Round"_s));
    EXPECT_EQ(custom.value(u"titleColour"_s), QVariant(QColor(0x12, 0x34, 0x56)));
    EXPECT_NE(custom.value(u"titleLink"_s), QVariant(QUrl(u"https://x"_s))) << "addresses are not written";
    EXPECT_EQ(copy->marginWidth(), 7);
    EXPECT_EQ(copy->backgroundColor(), QColor(9, 8, 7));
    // The empty container child comes back as a slice-kind child.
    EXPECT_EQ(childClasses(*copy), QStringList{u"slice"_s});

    // A node without children: one dictionary without "cairns".
    const auto lone = QJNode::make();
    const QVariantMap loneWrapper = QJPropertyList::read(lone->plistTemplate().toUtf8()).toMap();
    // The cairns entry then holds one empty map.
    EXPECT_EQ(loneWrapper.value(u"cairns"_s).toList(), QVariantList{QVariantMap()});
}

TEST(QJNodeBuilding, PlistTemplateAnswersTheErrorText)
{
    const auto node = QJNode::make<UnwritableNode>();
    QString error;
    // Writes the same unwritable map directly to learn the writer's error text; plistTemplate must
    // return exactly that text in place of XML.
    QJPropertyList::write(QVariantMap{{u"x"_s, QUrl(u"https://example.org"_s)}}, QJPropertyList::Format::Xml, &error);
    ASSERT_FALSE(error.isEmpty());
    EXPECT_EQ(node->plistTemplate(), error);
}

TEST(QJNodeBuilding, TemplatePicturesWaitForAStore)
{
    QJInstantiationFixtures fixtures;
    QJLogCapture log;
    const auto root = QJNode::nodeWithSlice(QJInstantiationFixtures::example(u"Starter Template"_s));
    ASSERT_TRUE(root);
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(root->_children().at(1));
    ASSERT_FALSE(image->pendingImageURL().isEmpty());

    // The editor's page root carries the store and the template tree is attached under it; after
    // setPlugin the pending picture is cleared.
    const auto store = std::make_shared<FakeImageStore>();
    const auto page = std::make_shared<FakePlugin>();
    page->editor = std::make_shared<FakeEditor>();
    page->editor->pageRoot = QJNode::make<QJTopNode>();
    page->editor->pageRoot->setSandwichController(store);
    page->editor->pageRoot->addNode(root);
    root->setPlugin(page);
    EXPECT_TRUE(image->pendingImageURL().isEmpty()) << "taken by the first page with a store";
}
