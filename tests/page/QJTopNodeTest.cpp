/*
 * Tests the HTML, JS, CSS and PHP a page root produces, and its property-list form. The fixture
 * gives each test an empty root, a fake plugin page and a block writer. add() hangs a node for a
 * written block under the root. Page-level output is expected once per block type, in the order
 * each type first appears, whatever the number of nodes that use it.
 */
#include "nodes/QJNodeTestSupport.h"
#include "nodes/QJOutputFixtures.h"

#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>

namespace {

class QJTopNodeTest : public testing::Test
{
protected:
    // The node gets both the slice object and its uid before it joins the root. Adding the same
    // slice twice yields two nodes of one block type.
    std::shared_ptr<QJNode> add(const std::shared_ptr<QJSlice> &slice)
    {
        auto node = QJNode::make();
        node->setSlice(slice);
        node->setSliceUid(slice->uid());
        root->addNode(node);
        return node;
    }

    BlockWriter blocks;
    std::shared_ptr<FakePlugin> page = std::make_shared<FakePlugin>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
};

TEST_F(QJTopNodeTest, PublishedContentEnds)
{
    MarkupSettings settings(false, false, false);
    auto kit = QJCairnsKitPlugin::createWithSandwich(nullptr);
    // The kit here has no sandwich, and its version comes out empty, so the opening comment reads
    // "Cairns v" with nothing after the v; the wrapping div id carries the root's nid.
    const QString html = root->contentHTMLWithPrefix(QString(), kit);
    EXPECT_TRUE(html.startsWith(QStringLiteral("\n\n<!-- Cairns v -->")
                                + QStringLiteral("<div id='cairns_out_%1_").arg(root->nid())))
        << qPrintable(html);
    EXPECT_TRUE(html.endsWith(QStringLiteral("</div></div>\n\n\n\n<!-- End of Cairns Content -->\n\n\n")));

    const QString preview = root->previewHTML();
    EXPECT_TRUE(preview.startsWith(QStringLiteral("\n<body id='cairnsBody' style='background-image:-webkit-gradient(")));
    EXPECT_TRUE(preview.endsWith(QStringLiteral("</div>\n</div>\n</div></div></body>\n")));
}

// Nodes ask the page through its interface alone, so any page that answers is heard.
TEST_F(QJTopNodeTest, NodesHearThePageThroughItsInterface)
{
    class VersionedPage : public FakePlugin
    {
    public:
        QString versionString() const override { return QStringLiteral("9.1"); }
        uint viewMode() const override { return 3; }
    };
    MarkupSettings settings(false, false, false);
    const auto versioned = std::make_shared<VersionedPage>();
    // The "9.1" in the comment comes only from the override, so the root reads the version through
    // the page it is handed.
    EXPECT_TRUE(root->contentHTMLWithPrefix(QString(), versioned).startsWith(QStringLiteral("\n\n<!-- Cairns v9.1 -->")));
    // After that call the root answers the view mode of the versioned page, though setPlugin was
    // never called here.
    EXPECT_EQ(root->viewMode(), 3u);
}

TEST_F(QJTopNodeTest, PageWithoutBlockTypes)
{
    // With no blocks the page HTML is an empty string, while the CSS and PHP are null and the JS
    // still declares the global object.
    EXPECT_EQ(root->pageHTMLForPublish(true), QStringLiteral(""));
    EXPECT_TRUE(root->pageCSSForPublish(true).isNull());
    EXPECT_TRUE(root->phpPage().isNull());
    EXPECT_FALSE(root->filesPage());
    EXPECT_EQ(root->jsPage(), QStringLiteral("\n// 'cairns' is the Cairns global object.\n// All of the other Cairns "
                                             "related Javascript will \n// be attatched to it.\nvar cairns = {};\n\n"));
}

TEST_F(QJTopNodeTest, PageLevelOutputOncePerTypeInOrderOfAppearance)
{
    const auto ui = blocks.write(QStringLiteral("com.my-co.box"), QStringLiteral("UI"),
                                 {{QStringLiteral("js/page"), QStringLiteral("ui();")},
                                  {QStringLiteral("css/page"), QStringLiteral("/*ui*/")},
                                  {QStringLiteral("html/page"), QStringLiteral("<i>ui</i>")}},
                                 {{QStringLiteral("javascriptLib"), QStringLiteral("jQuery UI")}});
    const auto plain = blocks.write(QStringLiteral("org.plain"), QStringLiteral("Plain"),
                                    {{QStringLiteral("css/page"), QStringLiteral("/*plain*/")},
                                     {QStringLiteral("php/page"), QStringLiteral("<?php ?>")}});
    add(plain);
    add(ui);
    add(plain);
    root->setPlugin(page);
    EXPECT_EQ(root->pageCSSForPublish(true), QStringLiteral("/*plain*//*ui*/"));
    EXPECT_EQ(root->pageHTMLForPublish(true), QStringLiteral("<i>ui</i>"));
    EXPECT_EQ(root->phpPage(), QStringLiteral("<?php ?>"));
    const QString js = root->jsPage();
    EXPECT_TRUE(js.contains(QStringLiteral("// this call to jQuery gives us access to the globaal\n")));
    EXPECT_TRUE(js.contains(QStringLiteral("cairns[\"com_my-co_box\"] = (function(cairn) {\n\n\t// When jQuery")));
    EXPECT_TRUE(js.contains(QStringLiteral("\tvar $ = jQuery;\n\t\nui();\n\treturn cairn;\n})(cairns[\"com_my-co_box\"]);")));
    EXPECT_EQ(js.count(QStringLiteral("ui();")), 1);
}

TEST_F(QJTopNodeTest, PropertyListForm)
{
    // One container child yields the "%cairn%" type and a one-entry "cairns" list.
    root->addNode(QJNode::make<QJNodeContainer>());
    const QVariantMap form = root->plistEncodedDictionary();
    EXPECT_EQ(form.value(QStringLiteral("type")).toString(), QStringLiteral("%cairn%"));
    EXPECT_EQ(form.value(QStringLiteral("cairns")).toList().size(), 1);
}

} // namespace
