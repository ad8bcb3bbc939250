/*
 * Tests template instantiation: each `%kind%` token in a node's template becomes `%n%`, where n is
 * the index of the child bound to it. Existing children claim tokens of their kind first, and new
 * children are made and appended for the rest. Token arguments pass through the field table on
 * every instantiation, while default text goes only to new children. Custom values follow the
 * fixture's definitions: preset initial values stay, computed ones are overwritten, and the
 * fixture's bundle limits which files an image may use. Repeats are expanded before binding, and a
 * null template leaves the node untouched.
 */
#include "QJInstantiationFixtures.h"
#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Uses `populateTemplate` when there are no children and `repopulateTemplate` otherwise, so the
// cases cover both entry points.
std::shared_ptr<QJNode> instantiated(const QString &templateHTML, const QJNode::NodeList &children = {})
{
    const auto node = QJNode::make();
    node->setTemplateHTML(templateHTML);
    for (const auto &child : children)
        node->addNode(child);
    if (children.isEmpty())
        node->populateTemplate();
    else
        node->repopulateTemplate();
    return node;
}

// A child of no kind gives a null string, so it still takes a slot in the list.
QStringList kinds(const QJNode &node)
{
    QStringList result;
    for (const auto &child : node._children())
        result << QJNode::placeholderKindOf(*child);
    return result;
}

} // namespace

TEST(QJNodeInstantiation, BindsNewAndExistingChildren)
{
    struct Case {
        const char *name;
        QString templateHTML;
        std::function<QJNode::NodeList()> children;
        QString output;
        QStringList kinds;
    };
    // New children are made kind by kind, in the order html, image, text, slice, cloud,
    // cloudImage, and not in token order. In "%text% %image% %text%", the image is therefore child
    // 0 and the two texts are children 1 and 2, which gives "%1% %0% %2%".
    const Case cases[] = {
        {"kind by kind, tokens in text order", u"%text% %image% %text%"_s, [] { return QJNode::NodeList(); },
         u"%1% %0% %2%"_s, {u"image"_s, u"text"_s, u"text"_s}},
        {"all six kinds", u"%cloudImage%%cloud%%slice%%text%%image%%html%"_s, [] { return QJNode::NodeList(); },
         u"%5%%4%%3%%2%%1%%0%"_s, {u"html"_s, u"image"_s, u"text"_s, u"slice"_s, u"cloud"_s, u"cloudImage"_s}},
        {"existing children claim first, new ones count on", u"%text% %html% %image%"_s,
         [] { return QJNode::NodeList{QJNode::make<QJNodeImage>(), QJNode::make<QJNodeText>()}; },
         u"%1% %2% %0%"_s, {u"image"_s, u"text"_s, u"html"_s}},
        {"an HTML child never claims text", u"%text%"_s, [] { return QJNode::NodeList{QJNode::make<QJNodeHTML>()}; },
         u"%1%"_s, {u"html"_s, u"text"_s}},
        {"a child of no kind gets no token and stays", u"%slice%"_s,
         [] { return QJNode::NodeList{QJNode::make(), QJNode::make<QJNodeContainer>()}; }, u"%1%"_s,
         {QString(), u"slice"_s}},
        {"a child whose kind has no placeholder left", u"x"_s,
         [] { return QJNode::NodeList{QJNode::make<QJNodeCloud>()}; }, u"x"_s, {u"cloud"_s}},
        {"repeats expand before binding", u"%[repeat 2]%<p>%text%</p>%[endrepeat]%"_s,
         [] { return QJNode::NodeList(); }, u"<p>%0%</p><p>%1%</p>"_s, {u"text"_s, u"text"_s}},
    };
    for (const Case &c : cases) {
        // `children` is a factory, so each case gets freshly made nodes.
        const auto node = instantiated(c.templateHTML, c.children());
        EXPECT_EQ(node->templateHTML(), c.output) << c.name;
        EXPECT_EQ(kinds(*node), c.kinds) << c.name;
    }
}

TEST(QJNodeInstantiation, ClassTestOrderFindsSubclassesFirst)
{
    // Subclasses resolve to their own kind: a cloud image is reported as "cloudImage", not as
    // image or cloud. Containers and top nodes both count as slices, and a plain node has no kind.
    const std::pair<std::shared_ptr<QJNode>, QString> cases[] = {
        {QJNode::make<QJNodeHTML>(), u"html"_s},      {QJNode::make<QJNodeImage>(), u"image"_s},
        {QJNode::make<QJNodeCloudImage>(), u"cloudImage"_s}, {QJNode::make<QJNodeCloud>(), u"cloud"_s},
        {QJNode::make<QJNodeText>(), u"text"_s},      {QJNode::make<QJNodeContainer>(), u"slice"_s},
        {QJNode::make<QJTopNode>(), u"slice"_s},      {QJNode::make(), QString()},
    };
    for (const auto &[node, kind] : cases)
        EXPECT_EQ(QJNode::placeholderKindOf(*node), kind) << kind.toStdString();
}

TEST(QJNodeInstantiation, DefaultTextOnlyForNewChildren)
{
    const auto node = instantiated(u"%text=\"Welcome\"% %html=\"<b>x</b>\"%"_s);
    // The html child is made before the text child by kind order, which is why index 0 holds
    // `<b>x</b>`.
    ASSERT_EQ(node->_children().size(), 2);
    EXPECT_EQ(node->_children().at(0)->attributedText(), QVariant(u"<b>x</b>"_s));
    EXPECT_EQ(node->_children().at(1)->attributedText(), QVariant(u"Welcome"_s));

    // An existing text child keeps its own text on repopulation, and both children keep their
    // indices.
    node->_children().at(1)->setAttributedText(u"Mine"_s);
    node->setTemplateHTML(u"%text=\"Welcome\"% %html=\"<b>x</b>\"%"_s);
    node->repopulateTemplate();
    EXPECT_EQ(node->_children().at(1)->attributedText(), QVariant(u"Mine"_s));
    EXPECT_EQ(node->templateHTML(), u"%1% %0%"_s);
}

TEST(QJNodeInstantiation, ArgumentsGoThroughTheFieldTableEachTime)
{
    QJLogCapture log;
    // `width` is valid, `bogus` is unknown, and `custom.x` is a key path rather than a field name.
    // The quoted "3" converts to a number.
    const QString templateHTML = u"%image -width=50 -bogus=1 -custom.x=\"2\" -borderWidth=\"3\"%"_s;
    const auto node = instantiated(templateHTML);
    ASSERT_EQ(node->_children().size(), 1);
    const auto image = node->_children().first();
    EXPECT_EQ(image->width(), 50);
    EXPECT_EQ(image->borderWidth(), 3);
    EXPECT_TRUE(image->custom().isEmpty()) << "a key path is no field name";
    EXPECT_TRUE(log.contains(u"error: 1 is not a valid value for bogus"_s));
    EXPECT_TRUE(log.contains(u"error: 2 is not a valid value for custom.x"_s));
    EXPECT_EQ(node->templateHTML(), u"%0%"_s);

    // The manual width of 10 is overwritten by the token's 50 when the template is instantiated
    // again.
    image->setWidth(10);
    node->setTemplateHTML(templateHTML);
    node->repopulateTemplate();
    EXPECT_EQ(image->width(), 50) << "arguments are set again at every instantiation";
}

TEST(QJNodeInstantiation, ArgArrayIsNullWithoutNamedArguments)
{
    // Only named `-arg` arguments produce a map; a token with only default text gives no value.
    EXPECT_FALSE(QJNode::argArrayForTemplateString(u"%text=\"a\"%"_s).has_value());
    EXPECT_EQ(QJNode::argArrayForTemplateString(u"%html -encode=\"php\"%"_s),
              (QVariantMap{{u"encode"_s, u"php"_s}}));
    // Matching ignores case, so "%ID=x%" matches both "%id=X%" and "%Id=x%", giving 2.
    EXPECT_EQ(QJNode::occurancesOf(u"%ID=x%"_s, u"%id=X% %Id=x%"_s), 2);
}

TEST(QJNodeInstantiation, NullTemplateDoesNothing)
{
    const auto node = QJNode::make();
    node->setTemplateHTML(QString());
    node->populateTemplate();
    node->repopulateTemplate();
    EXPECT_TRUE(node->templateHTML().isNull());
    EXPECT_TRUE(node->_children().isEmpty());
    EXPECT_TRUE(node->custom().isEmpty());
}

TEST(QJNodeInstantiation, InitialValuesNeverOverwriteButComputedOnesDo)
{
    // Kept alive for the test so the named fixture can be looked up.
    QJInstantiationFixtures fixtures;
    const auto node = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"All Kinds"_s));
    ASSERT_TRUE(node);
    // The preset title survives population, but the preset area of 7 is replaced by its computed
    // map.
    node->setCustom({{u"title"_s, u"Mine"_s}, {u"area"_s, 7}});
    node->populateTemplate();
    const QVariantMap custom = node->custom();
    EXPECT_EQ(custom.value(u"title"_s), QVariant(u"Mine"_s));
    EXPECT_EQ(custom.value(u"colour"_s).value<QColor>(), QColor(0x33, 0x66, 0x99));
    // A colour default that can't be read falls back to black.
    EXPECT_EQ(custom.value(u"badColour"_s).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(custom.value(u"more"_s).value<RWLink>().href(), u"https://example.org/more"_s);
    EXPECT_FALSE(custom.value(u"more"_s).value<RWLink>().internal());
    // The default 5 still appears in `defaults` below, even though `custom` gets no entry.
    EXPECT_FALSE(custom.contains(u"numberLink"_s)) << "a link default that is no text stores nothing";
    EXPECT_EQ(custom.value(u"area"_s).toMap().value(u"operator"_s), QVariant(u"*"_s));
    EXPECT_EQ(node->defaults().value(u"title"_s), QVariant(u"Kinds"_s));
    EXPECT_EQ(node->defaults().value(u"numberLink"_s), QVariant(5));
    EXPECT_FALSE(node->defaults().contains(u"unused"_s));

    // Clearing a key brings back its default; clearing an unknown key adds nothing.
    node->clearCustom(u"title"_s);
    EXPECT_EQ(node->custom().value(u"title"_s), QVariant(u"Kinds"_s));
    node->clearCustom(u"nothing"_s);
    EXPECT_FALSE(node->custom().contains(u"nothing"_s));
}

TEST(QJNodeInstantiation, AllKindsFixtureAsADropBuildsIt)
{
    QJInstantiationFixtures fixtures;
    QJLogCapture log;
    const auto slice = QJInstantiationFixtures::fixture(u"All Kinds"_s);
    const auto node = QJNode::nodeWithSlice(slice);
    ASSERT_TRUE(node);
    node->populateTemplate();
    // The rows count has no value yet: its definition's default decides, and is stored.
    EXPECT_EQ(node->templateHTML(),
              u"<div id=\"%id%\"><h1>%id=title%</h1>\n%0% %1%\n<p class=\"row0\">%4%</p><p class=\"row1\">%5%</p>\n"
              "%6% %7% %8%\n<span>0</span><span>1</span>\n%2% %3%</div>\n"_s);
    EXPECT_EQ(kinds(*node), (QStringList{u"html"_s, u"image"_s, u"image"_s, u"image"_s, u"text"_s, u"text"_s,
                                         u"slice"_s, u"cloud"_s, u"cloudImage"_s}));
    EXPECT_EQ(node->custom().value(u"rows"_s), QVariant(2));
    EXPECT_EQ(node->_children().at(1)->width(), 50);
    EXPECT_TRUE(log.contains(u"error: 1 is not a valid value for bogus"_s));
    // Decision of the bundle guard: only files inside the block's own bundle.
    EXPECT_TRUE(node->_children().at(2)->backgroundImage().isEmpty());
    // The image child pointing outside the bundle is refused with a log line, and its background
    // image stays empty.
    EXPECT_TRUE(log.contains(u"'/etc/passwd' is not a file of the block's bundle"_s));
    EXPECT_TRUE(node->_children().at(3)->backgroundImage().toLocalFile().endsWith(
        u"All Kinds.cairn/pictures/inside.png"_s));

    // Re-instantiated from its block type with one row more, the same children
    // are bound again and one text child is added.
    node->setCustom({{u"rows"_s, 3}});
    // The block type's own template is restored first, because the previous instantiation replaced
    // the tokens in `templateHTML`.
    node->setTemplateHTML(slice->htmlEach());
    node->repopulateTemplate();
    // The nine children bound before are reused, and only the third row's text child is new, as
    // index 9.
    EXPECT_EQ(node->_children().size(), 10);
    EXPECT_TRUE(node->templateHTML().contains(u"<p class=\"row1\">%5%</p><p class=\"row2\">%9%</p>"_s));
}
