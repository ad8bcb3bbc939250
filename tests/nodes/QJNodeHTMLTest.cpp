/*
 * Tests the raw HTML element: its defaults from the bundled code resource, its published markup
 * under each encode and font size, its preview inside rendering and non-rendering blocks, its
 * clouded PHP snippet and its property-list form. The fixture installs a recording exporter
 * factory for each test and removes it afterwards. A shared page is used as the plugin of every
 * node built by `codeOnPage`. Several tests end by checking that the exporter recorded no calls,
 * which shows that raw code never went through styled-text export.
 */
#include "QJNodeTextTestSupport.h"

#include "foundation/QJManualScheduler.h"
#include "kit/QJFrameworkResources.h"
#include "nodes/QJNodeHTML.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Holds a tag and a bare ampersand, so each expected string shows whether escaping was applied.
const QString boldCode = QStringLiteral("<b>bold</b> & more");

class QJNodeHTMLTest : public ::testing::Test
{
protected:
    // Makes the recording factory the shared one so tests can inspect its exporter's calls;
    // TearDown sets it back to null so later tests don't see it.
    void SetUp() override { QJNodeTextExporterFactory::setShared(factory); }
    void TearDown() override { QJNodeTextExporterFactory::setShared(nullptr); }

    // A raw HTML element with nid 7 on the page, inside a block when one is given.
    std::shared_ptr<QJNodeHTML> codeOnPage(const QString &code, const std::shared_ptr<QJNode> &block = nullptr)
    {
        // The nid of 7 is what appears in element ids such as `cairns_in_7_p1` in the expected
        // markup.
        auto node = QJNodeHTML::initWithDefault(code);
        node->setNid(QStringLiteral("7"));
        node->setUid(QStringLiteral("U1"));
        if (block)
            block->addNode(node);
        node->setPlugin(page);
        return node;
    }

    // Kept as a member so the scope lasts for the whole test.
    QJManualSchedulerScope scheduler;
    std::shared_ptr<RecordingExporterFactory> factory = std::make_shared<RecordingExporterFactory>();
    std::shared_ptr<TextPage> page = std::make_shared<TextPage>();
};

TEST_F(QJNodeHTMLTest, HoldsTheBundleCodeAndTheRawElementsDefaults)
{
    QFile resource(QJFrameworkResources::pathForResource(QStringLiteral("code"), QStringLiteral("txt")));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(resource.readAll());
    // Without this guard, an empty resource would let the later equality checks pass trivially.
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(QJNodeHTML::code(), code);

    auto node = QJNode::make<QJNodeHTML>();
    EXPECT_EQ(node->styledText(), QJStyledText(code));
    EXPECT_EQ(node->width(), 100);
    EXPECT_EQ(node->backgroundMode(), 0);
    EXPECT_EQ(node->borderWidth(), 0);
    EXPECT_EQ(node->paddingWidth(), 0);
    EXPECT_EQ(node->marginWidth(), 0);
    EXPECT_FALSE(node->isClearable());
    EXPECT_FALSE(node->isStyleable());
    EXPECT_TRUE(node->isCloudable());
    EXPECT_EQ(node->tag(), QStringLiteral("content"));
    EXPECT_EQ(node->commentHTML(), QStringLiteral(""));
    EXPECT_EQ(codeOnPage(boldCode)->descriptionWithPrefix(QStringLiteral("  ")), QStringLiteral("  HTML(7)\n"));
    // A null code falls back to the bundle code, just as a default-made node does.
    EXPECT_EQ(QJNodeHTML::initWithDefault(QString())->styledText(), QJStyledText(code));

    node->setAttributedText(QVariant::fromValue(QJStyledText(boldCode)));
    node->setInnerCache(QStringLiteral("cached"));
    // Clearing restores the bundle code and drops the inner cache set just before.
    node->clear();
    EXPECT_EQ(node->styledText(), QJStyledText(code));
    EXPECT_TRUE(node->innerCache().isNull());
}

// Raw code never meets the styled-text exporter, and the comment, indent and
// line-break settings never touch it.
TEST_F(QJNodeHTMLTest, PublishedMarkupTable)
{
    // With font size 100 the code comes back bare; with 120 it is wrapped in a span whose id
    // carries nid 7. Only the "HTML" encode escapes `<`, `>` and `&`, and turning `settingsOn` on
    // or off never changes a row.
    const struct
    {
        const char *encode; // nullptr: none
        int fontSize;
        bool settingsOn;
        const char *markup;
    } cases[] = {
        {nullptr, 100, false, "<b>bold</b> & more"},
        {nullptr, 100, true, "<b>bold</b> & more"},
        {"HTML", 100, true, "&lt;b&gt;bold&lt;/b&gt; &amp; more"},
        {nullptr, 120, false, "<span id='cairns_in_7_p1'><b>bold</b> & more</span>"},
        {nullptr, 120, true, "<span id='cairns_in_7_p1'><b>bold</b> & more</span>"},
        {"HTML", 120, false, "<span id='cairns_in_7_p1'>&lt;b&gt;bold&lt;/b&gt; &amp; more</span>"},
    };
    for (const auto &c : cases) {
        // Built inside the loop, so its three settings last for one row only.
        TextMarkupSettings settings(c.settingsOn, c.settingsOn, c.settingsOn);
        // A fresh node for each row, so the encode and font size of one row never carry into the
        // next.
        auto node = codeOnPage(boldCode);
        node->setEncode(c.encode ? QString::fromUtf8(c.encode) : QString());
        node->setFontSize(c.fontSize);
        EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page), QString::fromUtf8(c.markup))
            << c.markup;
    }
    // The markup stores the page it is written for.
    auto node = codeOnPage(boldCode);
    auto other = std::make_shared<TextPage>();
    // The markup itself is ignored here; only the switch of plugin to `other` is checked.
    node->contentHTMLWithPrefix(QString(), other);
    EXPECT_EQ(node->plugin(), other);
    EXPECT_TRUE(factory->exporter->calls.isEmpty());
}

TEST_F(QJNodeHTMLTest, PreviewShowsCodeAsTextOnlyInABlockThatDoesNotRender)
{
    const struct
    {
        const char *block; // "none", "renders", "shows text"
        const char *encode;
        const char *preview;
    } cases[] = {
        {"none", nullptr, "<b>bold</b> & more"},
        {"renders", nullptr, "<b>bold</b> & more"},
        {"shows text", nullptr, "&lt;b>bold&lt;/b> & more"},
        // "<" is replaced first, then the escaping applies to the result.
        {"shows text", "HTML", "&amp;lt;b&gt;bold&amp;lt;/b&gt; &amp; more"},
    };
    for (const auto &c : cases) {
        std::shared_ptr<QJNode> block;
        // "none" leaves `block` null, so the node sits directly on the page.
        if (QLatin1String(c.block) != QLatin1String("none")) {
            block = QJNode::make();
            block->setRenderEnable(QLatin1String(c.block) == QLatin1String("renders"));
        }
        auto node = codeOnPage(boldCode, block);
        node->setEncode(c.encode ? QString::fromUtf8(c.encode) : QString());
        EXPECT_EQ(node->innerPreview(), QString::fromUtf8(c.preview)) << c.block;
        // The preview just returned is also kept as the inner cache.
        EXPECT_EQ(node->innerCache(), QString::fromUtf8(c.preview));
    }
    EXPECT_TRUE(factory->exporter->calls.isEmpty());

    // The preview markup passes the code through the preview filter.
    auto node = codeOnPage(QStringLiteral("<script>s</script><b>w</b>"));
    EXPECT_TRUE(node->previewHTML().contains(QJNode::filterPreview(QStringLiteral("<script>s</script><b>w</b>"))));

    // No text, or nothing left: the prompt, never cached.
    for (const QVariant &text : {QVariant(), QVariant::fromValue(QJStyledText(QStringLiteral("")))}) {
        node->setAttributedText(text);
        node->flushInnerCache();
        EXPECT_EQ(node->innerPreview(), QStringLiteral("Click here to add content."));
        EXPECT_TRUE(node->innerCache().isNull());
    }
    EXPECT_EQ(node->innerHTML(), QStringLiteral(""));
}

TEST_F(QJNodeHTMLTest, CloudedPublishingWritesTheTextElementsSnippet)
{
    auto node = codeOnPage(boldCode);
    node->setClouded(true);
    EXPECT_TRUE(node->requiresPhp());
    EXPECT_TRUE(node->isReplaceable());
    EXPECT_EQ(node->contentHTMLWithPrefix(QString(), page), QStringLiteral(""));
    // The expected output escapes the apostrophe with a backslash and appends `/preview` to the
    // URL.
    node->setContentURLString(QStringLiteral("https://cloud.example/it's"));
    TextMarkupSettings settings(true, true, true);
    EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page),
              QStringLiteral("<?php\n$cairn = new CloudCairn('https://cloud.example/it\\'s/preview', "
                             "'files/cloud_cache');\n$cairn->render();\n?>\n"));
}

TEST_F(QJNodeHTMLTest, PropertyListFormHasNoEscaping)
{
    auto node = codeOnPage(boldCode);
    node->setEncode(QStringLiteral("HTML"));
    node->setFontSize(120);
    // The encode is absent from the map, the content stays unescaped, and the font size is stored
    // under `default###fontSize`.
    EXPECT_EQ(node->plistEncodedDictionary(),
              QVariantMap({{QStringLiteral("type"), QStringLiteral("%html%")},
                           {QStringLiteral("content"), boldCode},
                           {QStringLiteral("default###fontSize"), 120}}));
}

} // namespace
