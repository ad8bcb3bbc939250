#include "app/QJCairnsCommand.h"
#include "app/QJPublishFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using QJPublishFixture::readText;

// The page's own style sheet in its files folder.
QString pageCSS(const QString &pageFolder)
{
    const QStringList sheets =
        QDir(pageFolder + QStringLiteral("/files")).entryList({QStringLiteral("cairns_page_*.css")}, QDir::Files);
    return sheets.size() == 1 ? readText(pageFolder + QStringLiteral("/files/") + sheets.first()) : QString();
}

QString textSite()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/text-site");
}

// What the published sample site of text elements must hold: styled text, its
// CSS rule and element, its picture, escaping, and the values both pages share.
void expectPublishedTextSite(const QTemporaryDir &out)
{
    const QString home = readText(out.filePath(QStringLiteral("index.html")));
    const QString more = readText(out.filePath(QStringLiteral("more/index.html")));
    ASSERT_FALSE(home.isEmpty());
    ASSERT_FALSE(more.isEmpty());

    EXPECT_TRUE(home.contains(QStringLiteral("Styled text with "))) << home.toStdString();
    EXPECT_TRUE(home.contains(QStringLiteral("<strong>bold words</strong>")));
    EXPECT_TRUE(home.contains(QStringLiteral("<a href=\"https://example.com/trail-map.html\">trail map</a>")));

    // The picture is written beside the page and named in the markup.
    const QRegularExpressionMatch picture = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).match(home);
    ASSERT_TRUE(picture.hasMatch());
    EXPECT_TRUE(picture.captured(1).contains(QStringLiteral("cairns_image_")));
    EXPECT_TRUE(QFileInfo(out.filePath(picture.captured(1))).isFile()) << picture.captured(1).toStdString();

    // The styled element's own element and its rule in the page's CSS.
    const QRegularExpressionMatch element =
        QRegularExpression(QStringLiteral("<div id='(cairns_in_[^']+)'><p>Larger, spaced-out words.</p></div>"))
            .match(home);
    ASSERT_TRUE(element.hasMatch()) << home.toStdString();
    const QString homeCSS = pageCSS(out.path());
    EXPECT_TRUE(homeCSS.contains(QStringLiteral("#") + element.captured(1)
                                 + QStringLiteral(" {\n\tletter-spacing: 2px;\n\tfont-size: 130%;\n}")))
        << homeCSS.toStdString();

    // Escaped by "encode": the exporter's markup shows as text.
    EXPECT_TRUE(home.contains(QStringLiteral("&amp;lt;b&amp;gt;shown as written&amp;lt;/b&amp;gt;")));
    EXPECT_FALSE(home.contains(QStringLiteral("<b>shown as written</b>")));

    // The shared text and its shared style on both pages.
    for (const auto &[page, folder] :
         {std::pair{home, out.path()}, std::pair{more, out.filePath(QStringLiteral("more"))}}) {
        EXPECT_TRUE(page.contains(QStringLiteral("Shared words for every page.")));
        EXPECT_TRUE(pageCSS(folder).contains(QStringLiteral("\tfont-weight: bold;\n"))) << folder.toStdString();
    }
}

TEST(CairnsTextSite, PublishesStyledTextWithItsRulePictureAndSharedValues)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const CommandResult run = cairns({"publish", "--site", textSite(), "--out", out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectPublishedTextSite(out);
}

// The same pages kept in a site document, saved and opened again: the styled
// text and the shared values come back.
TEST(CairnsTextSite, ASavedDocumentKeepsStyledTextAndSharedValues)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString document = work.filePath(QStringLiteral("text.cairnssite"));
    for (const QStringList &arguments : {QStringList{"site", "new", document, "--from", textSite()},
                                         QStringList{"site", "save", document}}) {
        const CommandResult run = cairns(arguments);
        ASSERT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << ": " << run.err.toStdString();
    }

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const CommandResult run = cairns({"publish", "--site", document, "--out", out.path()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    expectPublishedTextSite(out);
}

} // namespace
