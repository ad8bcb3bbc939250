/*
 * Tests how a node's template tokens are replaced in three passes: the published page, the editing
 * preview and page files written with a path prefix. The fixture builds a real block type bundle
 * on disk (version 1.2, title Box, group Layout), plus a page with ID 7 and a node with ID 12
 * attached to both, and run sends one text through the chosen pass. A fake context supplies
 * property values by id and records every value request, so tests can check which pass asked and
 * with what path. A table of token, pass, export parameters and prefix drives most checks. The
 * other tests cover spelling, values that hold tokens, indents, text nodes, null input and
 * detached nodes.
 */
#include "nodes/QJNodeTokens.h"

#include "foundation/NSString.h"
#include "foundation/QJPropertyList.h"
#include "host/RWExportParameters.h"
#include "host/RWPage.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/template/QJTemplateContext.h"

#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Property values by id; records what each value request was handed.
class FakeContext : public QJTemplateContext
{
public:
    // Records the key, publish flag and path of each call in call order before answering; keys not
    // in values give a null string.
    QString stringForCustom(const QString &key, const QVariantMap &, bool forPublish, const QString &path) override
    {
        requests.append({key, forPublish, path});
        return values.value(key);
    }
    // Always reports non-preview; the editing pass is reached through templatePreviewString
    // instead.
    bool isPreviewMode() const override { return false; }

    // One recorded value request, so tests can tell which pass made it.
    struct Request
    {
        QString key;
        bool forPublish;
        QString path;
    };
    QMap<QString, QString> values;
    QList<Request> requests;
};

// The three ways run can send a text through the node's tokens.
enum class Pass { Publish, Edit, PageFile };

// The page's export parameters in the table below.
enum class Params {
    None,     // a page never exported
    Nested,   // location "a/b", files "media", common paths under "/abs"
    Home,     // files folder given from the home folder
    AllNull,  // parameters present, every value null
};

// None gives no parameters at all, and AllNull gives an object with nothing set; Nested and Home
// differ only in the files folder name, "media" or "~/media".
std::shared_ptr<RWExportParameters> makeParams(Params which)
{
    if (which == Params::None)
        return nullptr;
    auto params = std::make_shared<RWExportParameters>();
    if (which == Params::Nested || which == Params::Home) {
        params->setLocation(QStringLiteral("a/b"));
        params->setFilesFolderName(which == Params::Home ? QStringLiteral("~/media") : QStringLiteral("media"));
        params->setPluginCommonPath(QStringLiteral("/abs/common"));
        params->setThemeCommonPath(QStringLiteral("/abs/themes/t"));
        params->setResourcesFolderName(QStringLiteral("res"));
    }
    return params;
}

class QJNodeTokensTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The bundle folder name holds a space, which later shows up as %20 in the resource folder
        // address.
        m_slice = writeSlice(QStringLiteral("My Box"), QStringLiteral("Box"));
        m_page = QJCairnsKitPlugin::createWithSandwich(nullptr);
        // Page ID 7 and node ID 12 make the block id cairns_in_12_7 seen throughout the
        // expectations.
        m_page->hostPage()->setPageID(QStringLiteral("7"));
        m_node = QJNode::make();
        m_node->setNid(QStringLiteral("12"));
        m_node->setSlice(m_slice);
        m_node->setPlugin(m_page);
    }

    std::shared_ptr<QJSlice> writeSlice(const QString &name, const QString &title)
    {
        const QString bundle = m_folder.filePath(name + QStringLiteral(".cairn"));
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        const QVariantMap info{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.box")},
                               {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("group"), QStringLiteral("Layout")}};
        EXPECT_TRUE(QJPropertyList::writeFile(info, bundle + QStringLiteral("/Contents/Info.plist"),
                                              QJPropertyList::Format::Xml));
        return QJSlice::sliceWithPath(bundle);
    }

    // Publish calls publishString with indenting off, so prefix has no effect there; Edit rewrites
    // a copy in place using the node's block type; PageFile hands prefix to templateString.
    QString run(Pass pass, const QString &text, const QString &prefix = QString())
    {
        const QJNodeTokens tokens(*m_node, m_context);
        switch (pass) {
        case Pass::Publish:
            m_node->setTemplateHTML(text);
            return tokens.publishString(prefix, false);
        case Pass::Edit: {
            QString copy = text;
            tokens.templatePreviewString(copy, m_node->slice());
            return copy;
        }
        case Pass::PageFile:
            return tokens.templateString(text, prefix);
        }
        // Reached only for a Pass value outside the three handled cases.
        return QString();
    }

    QTemporaryDir m_folder;
    std::shared_ptr<QJSlice> m_slice;
    std::shared_ptr<QJCairnsKitPlugin> m_page;
    std::shared_ptr<QJNode> m_node;
    FakeContext m_context;
};

// One row of the token table; prefix matters only for the page-file pass.
struct TokenCase
{
    const char *token;
    Pass pass;
    Params params;
    const char *prefix;
    const char *value; // "@R" stands for the block type's resource folder address
};

// Each row gives token, pass, parameters, prefix and expected value; for example, %assetPath% in a
// page file of an unexported page with prefix "../" expects "../files", and with location a/b
// %relativeDocRoot% in the published page expects "../../", one step up per folder.
const TokenCase tokenCases[] = {
    // A page never exported.
    {"%assetPath%", Pass::Publish, Params::None, "", "files"},
    {"%assetPath%", Pass::PageFile, Params::None, "../", "../files"},
    {"%assetPath%", Pass::Edit, Params::None, "", "@R"},
    {"%pagePath%", Pass::Publish, Params::None, "", "./"},
    {"%pagePath%", Pass::PageFile, Params::None, "../", ".././"},
    {"%pagePath%", Pass::Edit, Params::None, "", "./"},
    {"%rapidweaverAssetPath%", Pass::Publish, Params::None, "", "../resources"},
    {"%rapidweaverAssetPath%", Pass::PageFile, Params::None, "../", "../../resources"},
    {"%rapidweaverAssetPath%", Pass::Edit, Params::None, "", "files"},
    {"%relativeSiteAssetPath%", Pass::Publish, Params::None, "", "files"},
    {"%relativeSiteAssetPath%", Pass::PageFile, Params::None, "../", "../files"},
    {"%relativeSiteAssetPath%", Pass::Edit, Params::None, "", "@R"},
    {"%relativeDocRoot%", Pass::Publish, Params::None, "", ""},
    {"%relativeDocRoot%", Pass::PageFile, Params::None, "../", "../"},
    {"%relativeDocRoot%", Pass::Edit, Params::None, "", ""},
    {"%siteAssetPath%", Pass::Publish, Params::None, "", "files"},
    {"%siteAssetPath%", Pass::PageFile, Params::None, "", "files"},
    {"%siteAssetPath%", Pass::Edit, Params::None, "", "@R"},
    {"%cssPath%", Pass::PageFile, Params::None, "../", "files/cairns_page_7.css"},
    {"%phpPath%", Pass::Edit, Params::None, "", "files/cairns_page_7.php"},
    {"%jsPath%", Pass::Publish, Params::None, "", "files/cairns_page_7.js"},
    {"%cairnVersion%", Pass::Publish, Params::None, "", "1.2"},
    {"%cairnTitle%", Pass::PageFile, Params::None, "../", "Box"},
    {"%cairnGroup%", Pass::Edit, Params::None, "", "Layout"},
    {"%id%", Pass::Publish, Params::None, "", "cairns_in_12_7"},
    {"%id%", Pass::PageFile, Params::None, "../", "cairns_in_12_7"},
    {"%id%", Pass::Edit, Params::None, "", "cairns_in_12_7"},
    // Exported at a/b, shared folders given as absolute paths: no prefix on those.
    {"%assetPath%", Pass::Publish, Params::Nested, "", "media"},
    {"%assetPath%", Pass::PageFile, Params::Nested, "../", "../media"},
    {"%pagePath%", Pass::PageFile, Params::Nested, "../", "../a/b"},
    {"%rapidweaverAssetPath%", Pass::Publish, Params::Nested, "", "/abs/res"},
    {"%rapidweaverAssetPath%", Pass::PageFile, Params::Nested, "../", "/abs/res"},
    {"%rapidweaverAssetPath%", Pass::Edit, Params::Nested, "", "media"},
    {"%relativeSiteAssetPath%", Pass::PageFile, Params::Nested, "../", "../../../rw_common/plugins/cairns"},
    {"%relativeDocRoot%", Pass::Publish, Params::Nested, "", "../../"},
    {"%relativeDocRoot%", Pass::Edit, Params::Nested, "", ""},
    {"%siteAssetPath%", Pass::PageFile, Params::Nested, "../", "/abs/common"},
    {"%cssPath%", Pass::PageFile, Params::Nested, "../", "media/cairns_page_7.css"},
    {"%assetPath%", Pass::PageFile, Params::Home, "../", "~/media"},
    // Null values are written as "" (the prefix stays in page files).
    {"%siteAssetPath%", Pass::Publish, Params::AllNull, "", ""},
    {"%siteAssetPath%", Pass::PageFile, Params::AllNull, "../", "../"},
};

TEST_F(QJNodeTokensTest, EachFixedTokenTakesTheValueOfItsPass)
{
    // File URL of the bundle's Resources folder, with the space in "My Box" written as %20; it
    // replaces "@R" in the expected values.
    const QString resources = QStringLiteral("file://") + m_folder.path() +
                              QStringLiteral("/My%20Box.cairn/Contents/Resources");
    for (const TokenCase &test : tokenCases) {
        SCOPED_TRACE(std::string(test.token) + " pass " + std::to_string(int(test.pass)) + " params " +
                     std::to_string(int(test.params)));
        // Each row sets its own parameters on the shared page, so no row depends on those before
        // it.
        m_page->setEParams(makeParams(test.params));
        // Both the token and the expected value are followed by "/img.png", checking that a token
        // is replaced inside longer text and that the text after it is kept.
        QString expected = QStringLiteral("<%1>/img.png").arg(QString::fromUtf8(test.value));
        expected.replace(QStringLiteral("@R"), resources);
        EXPECT_EQ(run(test.pass, QStringLiteral("<%1>/img.png").arg(QLatin1String(test.token)),
                      QString::fromUtf8(test.prefix)),
                  expected);
    }
}

TEST_F(QJNodeTokensTest, ATokenIsReplacedInAnyCaseOnlyWhenItsExactSpellingOccurs)
{
    for (const Pass pass : {Pass::Publish, Pass::Edit, Pass::PageFile}) {
        // Only listed spellings are recognised: in every pass %id% and %Id% become the block id,
        // while %ID% and %CssPath% are left as written.
        EXPECT_EQ(run(pass, QStringLiteral("%ID% %CssPath%")), QStringLiteral("%ID% %CssPath%"));
        EXPECT_EQ(run(pass, QStringLiteral("%id% and %Id%")), QStringLiteral("cairns_in_12_7 and cairns_in_12_7"));
    }
}

TEST_F(QJNodeTokensTest, ATitleHoldingTheIdTokenKeepsItOnlyInTheEditingPreview)
{
    // A block title that itself holds %id% checks whether a token inside a replaced value is
    // expanded again.
    m_node->setSlice(writeSlice(QStringLiteral("Titled"), QStringLiteral("Box %id%")));
    EXPECT_EQ(run(Pass::Publish, QStringLiteral("%cairnTitle%")), QStringLiteral("Box cairns_in_12_7"));
    EXPECT_EQ(run(Pass::PageFile, QStringLiteral("%cairnTitle%"), QStringLiteral("../")),
              QStringLiteral("Box cairns_in_12_7"));
    QString text = QStringLiteral("%cairnTitle%");
    QJNodeTokens(*m_node, m_context).templatePreviewString(text, m_node->slice());
    // The editing preview leaves the title's %id% as written, unlike the published page and page
    // files.
    EXPECT_EQ(text, QStringLiteral("Box %id%"));
}

TEST_F(QJNodeTokensTest, WithoutABlockTypeTheBlockValuesAreEmpty)
{
    m_node->setSlice(nullptr);
    // With no block type the title, version and group come out empty rather than staying as
    // tokens.
    EXPECT_EQ(run(Pass::Publish, QStringLiteral("[%cairnTitle%|%cairnVersion%|%cairnGroup%]")), QStringLiteral("[||]"));
    QString text = QStringLiteral("[%assetPath%]");
    QJNodeTokens(*m_node, m_context).templatePreviewString(text, nullptr);
    // With no block type the preview has no resource folder for %assetPath% and gives an empty
    // value.
    EXPECT_EQ(text, QStringLiteral("[]"));
}

TEST_F(QJNodeTokensTest, ValuesAreResolvedByTheLaterStepsOfTheSamePass)
{
    // Values themselves hold tokens: src uses %assetPath% and n holds pass conditions, so the rest
    // of the same pass goes on to resolve what a value put in.
    m_context.values = {{QStringLiteral("src"), QStringLiteral("%assetPath%/a.png")},
                        {QStringLiteral("n"), QStringLiteral("%[if publish]%P%[endif]%%[if edit]%E%[endif]%")}};
    // Publish keeps only n's publish branch and resolves src's %assetPath% to files; the page-file
    // pass also keeps P and adds its prefix.
    EXPECT_EQ(run(Pass::Publish, QStringLiteral("%id=src% %id=n%")), QStringLiteral("files/a.png P"));
    EXPECT_EQ(run(Pass::PageFile, QStringLiteral("%id=src% %id=n%"), QStringLiteral("../")),
              QStringLiteral("../files/a.png P"));
    QString text = QStringLiteral("%id=n%");
    QJNodeTokens(*m_node, m_context).templatePreviewString(text, m_slice);
    EXPECT_EQ(text, QStringLiteral("E"));

    // The page-file pass hands its prefix to the values; the others hand none.
    ASSERT_EQ(m_context.requests.size(), 5);
    EXPECT_TRUE(m_context.requests.at(0).forPublish);
    EXPECT_TRUE(m_context.requests.at(0).path.isNull());
    EXPECT_EQ(m_context.requests.at(2).path, QStringLiteral("../"));
    EXPECT_FALSE(m_context.requests.at(4).forPublish);
}

TEST_F(QJNodeTokensTest, IndentsGoInBeforeValuesAsRealLineBreaks)
{
    m_context.values = {{QStringLiteral("v"), QStringLiteral("x\ny")}};
    m_node->setTemplateHTML(QStringLiteral("a\n%id=v%\nb"));
    const QJNodeTokens tokens(*m_node, m_context);
    // The indent text goes after each template line break before the value is put in, so the
    // value's own break gets none; "$1" and the backslash stay literal.
    EXPECT_EQ(tokens.publishString(QStringLiteral("  $1\\"), true), QStringLiteral("a\n  $1\\x\ny\n  $1\\b"));
    // With indenting off the prefix is not used at all.
    EXPECT_EQ(tokens.publishString(QStringLiteral("  "), false), QStringLiteral("a\nx\ny\nb"));
}

TEST_F(QJNodeTokensTest, ATextNodePublishesItsTemplateUntouched)
{
    // Block type uid "text" marks a node whose template is published as it stands.
    m_node->setSliceUid(QStringLiteral("text"));
    m_node->setTemplateHTML(QStringLiteral("%id%\n%id=v%"));
    EXPECT_EQ(QJNodeTokens(*m_node, m_context).publishString(QStringLiteral("  "), true),
              QStringLiteral("%id%\n%id=v%"));
    // No property value was asked for, showing that no part of the template was processed.
    EXPECT_TRUE(m_context.requests.isEmpty());
}

TEST_F(QJNodeTokensTest, NullTextsGiveEmptyTexts)
{
    const QJNodeTokens tokens(*m_node, m_context);
    const QString page = tokens.templateString(QString(), QStringLiteral("../"));
    EXPECT_TRUE(page.isEmpty());
    // A null input gives an empty but non-null result from both the page-file and publish paths.
    EXPECT_FALSE(page.isNull());
    m_node->setTemplateHTML(QString());
    EXPECT_FALSE(tokens.publishString(QString(), false).isNull());
}

TEST(QJNodeTokens, ADetachedNodeUsesItsFallbacks)
{
    const auto node = QJNode::make();
    node->setNid(QStringLiteral("5"));
    FakeContext context;
    // With no page and no block type, the expected fallbacks are "../files" for %relativeDocRoot%
    // with the prefix, page ID 0 in the CSS name and "cairns" in place of the page ID in the block
    // id.
    EXPECT_EQ(QJNodeTokens(*node, context).templateString(QStringLiteral("%relativeDocRoot%|%cssPath%|%id%"),
                                                          QStringLiteral("../")),
              QStringLiteral("../files|files/cairns_page_0.css|cairns_in_5_cairns"));
}

TEST(QJNodeTokens, FileAddressesOfFolders)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/a b/c/"), QStringLiteral("file:///a%20b/c")},
        {QStringLiteral("/a/b"), QStringLiteral("file:///a/b")},
        {QStringLiteral("/x/100%"), QStringLiteral("file:///x/100%25")},
        {QStringLiteral("/"), QStringLiteral("file://")},
        {QString(), QStringLiteral("")},
    };
    for (const auto &[path, address] : cases)
        EXPECT_EQ(NSString::fileURLEncode(path), address) << qPrintable(path);
}

} // namespace
