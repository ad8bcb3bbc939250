/*
 * Checks how a node turns its settings, its block bundle and its children into published output.
 * It covers the CSS declarations for the node's outer and inner elements, the wrapped markup under
 * every markup-settings combination, where child tokens in templates are placed, the per-block
 * script closure, comment escaping, and which libraries and block types a tree needs. The fixture
 * binds fresh nodes to bundles that BlockWriter writes and renders them for a FakePlugin page,
 * whose page id "page-7" ends every element id. Tests that depend on markup options declare a
 * MarkupSettings with the three flags before rendering. The last test covers
 * QJNodeLiterals::format.
 */
#include "QJNodeTestSupport.h"
#include "QJOutputFixtures.h"

#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeLiterals.h"

#include <gtest/gtest.h>

namespace {

// One table row: a setter run on a fresh node, then the exact declarations expected from the outer
// style and from the inner style; an empty string means the setting produces no declaration.
struct LayoutCase
{
    const char *name;
    std::function<void(QJNode &)> set;
    const char *outer;
    const char *inner;
};

TEST(QJNodeOutput, LayoutSettingsGiveDeclarations)
{
    // Values equal to the defaults produce nothing: a 100 percent width, a fixed width of 0, and a
    // border colour with no border width all give empty output. Width and side settings land on
    // the outer element; colour, border, radius, margin and padding land on the inner one.
    // Advanced border sides come out in top, right, bottom, left order, so top and bottom 2 give
    // "2px 0 2px 0". Margin is written before padding whatever order they were set in.
    const LayoutCase cases[] = {
        {"defaults", [](QJNode &) {}, "", ""},
        {"percent", [](QJNode &n) { n.setWidthMode(1); n.setWidth(50); }, "\twidth: 50%;\n", ""},
        {"percent 100", [](QJNode &n) { n.setWidthMode(1); n.setWidth(100); }, "", ""},
        {"fixed", [](QJNode &n) { n.setWidthMode(2); n.setFixedWidth(200); }, "\twidth: 200px;\n", ""},
        {"fixed 0", [](QJNode &n) { n.setWidthMode(2); n.setFixedWidth(0); }, "", ""},
        {"floated", [](QJNode &n) { n.setWidthMode(3); n.setFixedWidth(120); },
         "\twidth: 120px;\n\tfloat: left;\n", ""},
        {"left", [](QJNode &n) { n.setPosition(0); }, "\tmargin-left:0;\n", ""},
        {"right", [](QJNode &n) { n.setPosition(2); }, "\tmargin-right:0;\n", ""},
        {"colour", [](QJNode &n) { n.setBackgroundMode(1); n.setBackgroundColor(QColor(255, 0, 0)); }, "",
         "\tbackground-color: #ff0000;\n"},
        {"border 3", [](QJNode &n) { n.setBorderWidth(3); n.setBorderColor(QColor(0, 0, 255)); }, "",
         "\tborder: solid #0000ff;\n\tborder-width:  3px;\n"},
        {"border 0 with colour", [](QJNode &n) { n.setBorderColor(QColor(0, 0, 255)); }, "", ""},
        {"border sides",
         [](QJNode &n) {
             n.setBorderAdvanced(true);
             n.setBorderWidthTop(2);
             n.setBorderWidthBottom(2);
         },
         "", "\tborder: solid #000000;\n\tborder-width: 2px 0 2px 0;\n"},
        {"one corner",
         [](QJNode &n) {
             n.setBorderRadiusAdvanced(true);
             n.setBorderRadiusTopLeft(5);
         },
         "",
         "\t-moz-border-radius: 5px 0 0 0;\n\t-webkit-border-radius: 5px 0 0 0;\n\tborder-radius: 5px 0 0 0;\n"},
        {"margin then padding",
         [](QJNode &n) {
             n.setPaddingWidth(4);
             n.setMarginWidth(6);
         },
         "", "\tmargin:  6px;\n\tpadding:  4px;\n"},
    };
    for (const auto &c : cases) {
        auto node = QJNode::make();
        c.set(*node);
        // The outer style is asked with true, the inner one with true and "../" as the path
        // prefix; the row name goes into any failure message.
        EXPECT_EQ(u8(node->outStyleForPublish(true)), c.outer) << c.name;
        EXPECT_EQ(u8(node->inStyleForPublish(true, QStringLiteral("../"))), c.inner) << c.name;
    }
}

class QJNodeOutputTest : public testing::Test
{
protected:
    // Binds a fresh node to a block by setting both the slice object and its uid, a null slice
    // giving a null uid; an empty nid clears the number, so the node draws its own on the next
    // read.
    std::shared_ptr<QJNode> block(const std::shared_ptr<QJSlice> &slice, const QString &nid)
    {
        auto node = QJNode::make();
        node->setSlice(slice);
        node->setSliceUid(slice ? slice->uid() : QString());
        node->setNid(nid);
        return node;
    }

    // Writes block bundles for the tests and returns their slices.
    BlockWriter blocks;
    // The page the markup is rendered for; its id "page-7" ends every element id below.
    std::shared_ptr<FakePlugin> page = std::make_shared<FakePlugin>();
};

TEST_F(QJNodeOutputTest, MarkupUnderEverySettingCombination)
{
    // The block's html has a line break inside its paragraph, so the indent setting has a
    // continuation line to act on.
    const auto box = blocks.write(QStringLiteral("a.b.box"), QStringLiteral("Box"),
                                  {{QStringLiteral("html"), QStringLiteral("<p>\nhi</p>")}});
    // Each of the eight values of bits picks one combination: bit 0 turns on comments, bit 1
    // indents, bit 2 line breaks. For example, bits 5 gives comments and breaks without indents.
    for (int bits = 0; bits < 8; ++bits) {
        const bool comments = bits & 1, indents = bits & 2, breaks = bits & 4;
        MarkupSettings settings(comments, indents, breaks);
        auto node = block(box, QStringLiteral("7"));
        const QString markup = node->contentHTMLWithPrefix(QString(), page);
        const QString A = indents ? QStringLiteral("  ") : QString();
        const QString L = breaks ? QStringLiteral("\n") : QString();
        const QString comment = QStringLiteral("<!-- Box Container (7) -->");
        // With indents the line inside the block's html is pushed in by six spaces, deeper than
        // the two-space indent of the wrapping divs.
        const QString inner = indents ? QStringLiteral("<p>\n      hi</p>") : QStringLiteral("<p>\nhi</p>");
        QString expected;
        // The comment is written once before and once after the block; with breaks off, the
        // comment, divs and content run together on one line.
        if (comments)
            expected += L + comment + L;
        // The outer and inner ids join the nid 7 with the page id; the inner class adds the
        // block's uid with its dots turned to underscores and "_cairn" appended.
        expected += A + QStringLiteral("<div id='cairns_out_7_page-7' class='cairns_out'>"
                                       "<div id='cairns_in_7_page-7' class='cairns_in a_b_box_cairn'>")
                    + L + inner + A + QStringLiteral("</div></div>") + L;
        if (comments)
            expected += comment + L + L;
        EXPECT_EQ(u8(markup), u8(expected)) << "comments " << comments << " indents " << indents << " breaks " << breaks;
    }
}

TEST_F(QJNodeOutputTest, ChildTokensAreSoughtInTheNodesOwnTextOnly)
{
    MarkupSettings settings(false, false, false);
    // Child 0's markup holds "%1%": the parent's own "%1%" must get child 1.
    const auto tricky = blocks.write(QStringLiteral("t.tricky"), QStringLiteral("T"),
                                     {{QStringLiteral("html"), QStringLiteral("A%1%B")}});
    const auto plain = blocks.write(QStringLiteral("t.plain"), QStringLiteral("P"),
                                    {{QStringLiteral("html"), QStringLiteral("second")}});
    // The template "[%0%][%1%][%1%]" expects child 0 in the first bracket and child 1 in the
    // second, while the third keeps its token as written, so a child fills only the first place
    // its token appears. The "%1%" that child 0's own markup brings in must not be taken for the
    // parent's token.
    auto parent = QJNode::make<QJNodeContainer>();
    parent->setTemplateHTML(QStringLiteral("[%0%][%1%][%1%]"));
    parent->addNode(block(tricky, QStringLiteral("1")));
    parent->addNode(block(plain, QStringLiteral("2")));
    const QString out = parent->contentHTMLWithPrefix(QString(), page);
    // The text before the first "][" is the first bracket, where child 0's markup landed.
    const QString first = out.section(QStringLiteral("]["), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("A%1%B"))) << qPrintable(out);
    EXPECT_TRUE(out.section(QStringLiteral("]["), 1, 1).contains(QStringLiteral("second"))) << qPrintable(out);
    EXPECT_TRUE(out.endsWith(QStringLiteral("[%1%]"))) << qPrintable(out);
}

// A child that renders as "CHILD", in publish and in preview.
class MarkedChild : public QJNode
{
public:
    explicit MarkedChild(Key key) : QJNode(key) {}
    // Gives the same fixed text for any prefix and page, so an expected string can show where the
    // child went.
    QString contentHTMLWithPrefix(const QString &, const std::shared_ptr<QJPagePlugin> &) override
    {
        return QStringLiteral("CHILD");
    }
    QString previewHTML() override { return QStringLiteral("CHILD"); }
};

// What a user types never moves a block: a child token counts only where the
// template wrote it, not inside a value nor made of a value and the text
// beside it. The value's other signs stay for the rest of the pass.
TEST_F(QJNodeOutputTest, ValuesNeverTakeAChildsPlace)
{
    MarkupSettings settings(false, false, false);
    // One case: the template, the value of its property "v", and the inner markup expected once
    // the single child is placed.
    struct Case
    {
        const char *what;
        QString html;
        QString value;
        QString expected; // "ID" stands for the node's inner element id
    };
    // "%id=v%" in a template puts the value of "v" there. Each value holds text that would read as
    // a child token on its own, or together with the template text beside it: "up 5%0" followed by
    // the template's "%0%", or the template's "%" followed by "0% off". In every case only the
    // template's own token receives CHILD. A value "%id%" still turns into the inner element id,
    // and a value holding the hiding character comes out with U+FFFD in its place.
    const Case cases[] = {
        {"a numbered token", "<p>%id=v%</p>%0%", "save 50%0%", "<p>save 50%0%</p>CHILD"},
        {"the all-children token", "<p>%id=v%</p>%0%", "%cairn%", "<p>%cairn%</p>CHILD"},
        {"in another letter case", "<p>%id=v%</p>%cairn%", "%CAIRN% and %0%", "<p>%CAIRN% and %0%</p>CHILD"},
        {"several tokens", "<p>%id=v%</p>%0%", "%0%%12%%0%", "<p>%0%%12%%0%</p>CHILD"},
        {"begun by the value", "<p>%id=v%%0%</p>", "up 5%0", "<p>up 5%0CHILD</p>"},
        {"ended by the value", "<p>%%id=v%</p>%0%", "0% off", "<p>%0% off</p>CHILD"},
        {"a lone sign", "<p>%id=v%</p>%0%", "100%", "<p>100%</p>CHILD"},
        {"a fixed token in the value still counts", "<p>%id=v%</p>%0%", "%id%", "<p>ID</p>CHILD"},
        {"the hiding sign itself", "<p>%id=v%</p>%0%", QStringLiteral("a") + QChar(0xFDD0) + "0%",
         QStringLiteral("<p>a") + QChar(0xFFFD) + "0%</p>CHILD"},
    };
    for (const Case &c : cases) {
        // Publishing goes through innerContentWithPrefix and preview through innerPreview; both
        // must treat values the same way.
        for (const bool publish : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (publish ? " (publish)" : " (preview)"));
            auto node = QJNode::make();
            node->setNid(QStringLiteral("3"));
            node->setTemplateHTML(c.html);
            node->setCustom({{QStringLiteral("v"), c.value}});
            node->addNode(QJNode::make<MarkedChild>());
            const QString out = publish ? node->innerContentWithPrefix(QString()) : node->innerPreview();
            // The expected strings say "ID" for the node's inner element id, which depends on the
            // nid set above.
            EXPECT_EQ(u8(out), u8(QString(c.expected).replace(QStringLiteral("ID"), node->innerElementId())));
        }
    }
}

TEST_F(QJNodeOutputTest, ContainerTemplates)
{
    MarkupSettings settings(false, false, false);
    auto container = QJNode::make<QJNodeContainer>();
    // A container with no children renders the fixed empty placeholder, whose exact markup is
    // pinned on the next line.
    EXPECT_EQ(container->contentHTMLWithPrefix(QString(), page), QJNode::emptyContent());
    EXPECT_EQ(QJNode::emptyContent(), QStringLiteral("<div class='slice empty out'><div class='slice empty in'></div></div>"));
    QStringList kids;
    for (const char *text : {"zero", "one", "two"}) {
        const auto slice = blocks.write(QStringLiteral("k.") + QLatin1String(text), QLatin1String(text),
                                        {{QStringLiteral("html"), QLatin1String(text)}});
        auto child = block(slice, QString());
        container->addNode(child);
        kids << child->contentHTMLWithPrefix(QString(), page);
    }
    // Without a template the container joins its children's markup in the order they were added.
    EXPECT_EQ(container->contentHTMLWithPrefix(QString(), page), kids.join(QString()));
    // With a template, each token takes its child's markup: child 1 goes inside the div and child
    // 0 after it. Child 2, which has no token, is left out.
    container->setTemplateHTML(QStringLiteral("<div>%1%</div>%0%"));
    EXPECT_EQ(container->contentHTMLWithPrefix(QString(), page),
              QStringLiteral("<div>") + kids.at(1) + QStringLiteral("</div>") + kids.at(0));
}

TEST_F(QJNodeOutputTest, ClosureScriptAndObjectNames)
{
    // A block naming jQuery as its library, so its script is wrapped in a closure.
    const auto slice = blocks.write(QStringLiteral("c.closure"), QStringLiteral("C"),
                                    {{QStringLiteral("js"), QStringLiteral("go();")}},
                                    {{QStringLiteral("javascriptLib"), QStringLiteral("jQuery")}});
    auto node = block(slice, QStringLiteral("3"));
    node->setPlugin(page);
    // jsEach builds the block's script from a header comment naming the inner element id, a rule
    // of 69 dashes, and a function. That function takes the block's object from the cairns table,
    // runs the block's script and returns the object.
    const QString js = node->jsEach();
    const QString head = QStringLiteral(
        "// Javascript for cairns_in_3_page-7\n// ") + QString(69, QLatin1Char('-'))
        + QStringLiteral("\n\n// Each cairn has its own object with its own namespace.  The name of\n");
    EXPECT_TRUE(js.startsWith(head)) << u8(js);
    // "page-7" would be a subtraction after "cairns.".
    EXPECT_TRUE(js.contains(QStringLiteral("cairns[\"cairns_in_3_page-7\"] = (function(cairn) {\n\n\t// When jQuery")));
    EXPECT_TRUE(js.endsWith(QStringLiteral("go();\n\treturn cairn;\n})(cairns[\"cairns_in_3_page-7\"]);\n\n\n")));
    // "a_1$", made of letters, digits, "_" and "$", takes the dot form; "1a", which starts with a
    // digit, takes the bracket form.
    EXPECT_EQ(QJNode::scriptMember(QStringLiteral("a_1$")), QStringLiteral("cairns.a_1$"));
    EXPECT_EQ(QJNode::scriptMember(QStringLiteral("1a")), QStringLiteral("cairns[\"1a\"]"));

    const auto open = blocks.write(QStringLiteral("c.open"), QStringLiteral("O"),
                                   {{QStringLiteral("js"), QStringLiteral("run();")}},
                                   {{QStringLiteral("javascriptClosure"), false}});
    // With javascriptClosure set to false the script comes back exactly as written, with no header
    // or wrapper.
    EXPECT_EQ(block(open, QStringLiteral("4"))->jsEach(), QStringLiteral("run();"));
}

TEST_F(QJNodeOutputTest, CommentTitleCannotEndTheComment)
{
    MarkupSettings settings(true, false, false);
    const auto slice = blocks.write(QStringLiteral("e.vil"), QStringLiteral("a--->b"), {});
    auto node = block(slice, QStringLiteral("9"));
    // A title holding "--->" could close the comment early. Each dash that follows a dash gets a
    // space before it, so "--->" becomes "- - ->" and "--" never appears inside.
    EXPECT_EQ(node->commentHTML(), QStringLiteral("<!-- a- - ->b Container (9) -->"));

}

TEST_F(QJNodeOutputTest, NeedsAndBlockTypes)
{
    const auto ui = blocks.write(QStringLiteral("n.ui"), QStringLiteral("UI"), {},
                                 {{QStringLiteral("javascriptLib"), QStringLiteral("jQuery UI")},
                                  {QStringLiteral("assets"), QVariantList{QStringLiteral("ui.png")}}});
    const auto moo = blocks.write(QStringLiteral("n.moo"), QStringLiteral("Moo"), {},
                                  {{QStringLiteral("javascriptLib"), QStringLiteral("MooTools")},
                                   {QStringLiteral("assets"), QVariantList{QStringLiteral("moo.png")}}});
    // Tree: root holds outer, a MooTools block that holds a jQuery UI block, and a second MooTools
    // block.
    auto root = QJNode::make<QJNodeContainer>();
    auto outer = block(moo, QString());
    outer->addNode(block(ui, QString()));
    root->addNode(outer);
    root->addNode(block(moo, QString()));

    // Needs are asked of the whole subtree, so the root needs all three libraries; jQuery is
    // needed through the jQuery UI block, since no block names jQuery itself.
    EXPECT_TRUE(root->needsJQuery());
    EXPECT_TRUE(root->needsJQueryUI());
    EXPECT_TRUE(root->needsMooTools());
    // The jQuery UI block does not need MooTools: needs come from a node's own block and its
    // descendants, never from its parent.
    EXPECT_FALSE(outer->_children().first()->needsMooTools());

    // Block types are listed in depth-first order of first appearance: moo from outer, then ui
    // inside it. The second MooTools block adds nothing.
    const auto types = root->slices();
    ASSERT_TRUE(types);
    EXPECT_EQ(*types, (QJNode::SliceList{moo, ui}));
    // The list is kept on the root, and clearing the cache of a descendant clears the root's too,
    // so the root builds the list again next time.
    EXPECT_TRUE(root->cachedSlices());
    outer->_children().first()->clearCachedSlices();
    EXPECT_FALSE(root->cachedSlices());
    // A tree with no blocks gives no list at all rather than an empty one.
    EXPECT_FALSE(QJNode::make<QJNodeContainer>()->slices());

    // After a library reload a second object stands for the same block type;
    // the type still counts once.
    QJSlice::reload();
    // After the reload the same path gives a different object, as the next line checks.
    const auto mooAgain = QJSlice::sliceWithPath(moo->path());
    ASSERT_NE(mooAgain, moo);
    root->addNode(block(mooAgain, QString()));
    root->clearCachedSlices();
    // The new object counts as the same type as moo, and the list keeps the moo object seen first.
    EXPECT_EQ(*root->slices(), (QJNode::SliceList{moo, ui}));
}

} // namespace

// "%@" and "%0d" each take the next value in order, "%%" gives one "%", a missing value gives
// nothing, and leftover values are dropped. With no values given, a trailing "%" and a lone "%0"
// or "%d" are copied as written.
TEST(QJNodeLiterals, FormatFillsValuesInOrderAndKeepsTheRest)
{
    using namespace Qt::Literals::StringLiterals;
    const struct {
        const char *pattern;
        QStringList values;
        QString expected;
    } cases[] = {
        {"%@<div id='%@'>%@", {u"a"_s, u"b"_s, u"c"_s}, u"a<div id='b'>c"_s},
        {"\twidth: %0d%%;\n", {u"50"_s}, u"\twidth: 50%;\n"_s},
        {"%%@ and %@", {u"x"_s}, u"%@ and x"_s},
        {"%@ %@ %@", {u"only"_s}, u"only  "_s},
        {"no values", {}, u"no values"_s},
        {"ends in %", {}, u"ends in %"_s},
        {"%0 and %d stay", {}, u"%0 and %d stay"_s},
        {"", {u"unused"_s}, u""_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(QJNodeLiterals::format(c.pattern, c.values), c.expected);
    }
}
