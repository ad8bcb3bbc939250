/*
 * Tests how a slice gathers template text from its definition. Each "templates" entry names a
 * type, an optional scope and a file in the bundle's resources. A getter such as cssEach reads the
 * file of every matching entry in list order and joins the texts, skipping values that are no
 * dictionary and files that are missing. An entry without a scope counts as "each". The "each"
 * getters fall back to the older single-file keys only when no entry matches. A getter answers a
 * null string when the definition has no "templates" key and computes it again at every call,
 * while a text once computed, the empty text included, stays cached through setInfoDict.
 */
#include "QJFreshSlice.h"
#include "QJTestBundle.h"

#include "foundation/QJLog.h"
#include "kit/QJSlice.h"

#include <gtest/gtest.h>

namespace {

// Builds one templates entry. The key parameter lets a caller use the lowercase "filename"
// spelling, and the scope is added only when given, so the default scope gets exercised.
QVariantMap entry(const char *type, const char *fileName, const char *scope = nullptr, const char *key = "fileName")
{
    QVariantMap dictionary{{"type", type}, {QLatin1String(key), fileName}};
    if (scope)
        dictionary.insert(QStringLiteral("scope"), scope);
    return dictionary;
}

// Resource files shared by these tests. Each text is short and distinct, so a joined result shows
// which files were read and in what order.
const QJTestBundle::Files files{{"a.css", "A{}"}, {"b.css", "B{}"}, {"old.css", "OLD"}, {"t.html", "<T>"},
                                {"p.html", "<P>"}, {"s.js", "S()"}, {"e.php", "<?php ?>"}, {"f.txt", "F"}};

TEST(QJSliceTemplates, EachScopeJoinsEntriesInListOrderAndSkipsTheOldKey)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(
        QStringLiteral("t"),
        {{"cssFile", "old.css"},
         {"templates", QVariantList{entry("css", "b.css"), QStringLiteral("not a dictionary"), entry("css", "a.css", "each"),
                                    entry("css", "missing.css"), entry("html", "p.html", "page")}}},
        files));
    // b.css comes before a.css, as in the list. missing.css adds nothing, and the old "cssFile"
    // key is ignored because matching entries exist.
    EXPECT_EQ(slice->cssEach(), QStringLiteral("B{}A{}"));
    EXPECT_EQ(slice->htmlPage(), QStringLiteral("<P>"));
    // A templates list with no css entry for the page scope gives the empty text, not none.
    EXPECT_EQ(slice->cssPage(), QStringLiteral(""));
    EXPECT_FALSE(slice->cssPage().isNull());
}

TEST(QJSliceTemplates, EachGettersFallBackToTheOldKeysOnly)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(
        QStringLiteral("t"),
        {{"templateFile", "t.html"}, {"cssFile", "old.css"}, {"phpFile", "e.php"}, {"javascriptFile", "s.js"},
         {"templates", QVariantList{entry("html", "p.html", "page")}}},
        files));
    // With no "each" entry of their type, the each getters read templateFile, cssFile,
    // javascriptFile and phpFile. The page and site getters have no such fallback and answer the
    // empty text.
    EXPECT_EQ(slice->htmlEach(), QStringLiteral("<T>"));
    EXPECT_EQ(slice->cssEach(), QStringLiteral("OLD"));
    EXPECT_EQ(slice->jsEach(), QStringLiteral("S()"));
    EXPECT_EQ(slice->phpEach(), QStringLiteral("<?php ?>"));
    // templateText answers the same html as htmlEach in this setup.
    EXPECT_EQ(slice->templateText(), QStringLiteral("<T>"));
    EXPECT_EQ(slice->jsPage(), QStringLiteral(""));
    EXPECT_EQ(slice->htmlSite(), QStringLiteral(""));
}

TEST(QJSliceTemplates, EveryTypeAndScope)
{
    QJTestBundle bundles;
    const QStringList types{"html", "css", "js", "php"};
    const QStringList scopes{"each", "page", "site"};
    QVariantList templates;
    QJTestBundle::Files texts;
    for (const QString &type : types) {
        for (const QString &scope : scopes) {
            // For the type html and the scope page, this gives the file "html/page.html" with the
            // text "html:page". Each getter's result therefore names the one entry it read.
            const QString name = QStringLiteral("%1/%2.%1").arg(type, scope);
            templates << QVariantMap{{"type", type}, {"scope", scope}, {"fileName", name}};
            texts.insert(name, (type + QLatin1Char(':') + scope).toUtf8());
        }
    }
    const auto slice = sliceFor(bundles.write(QStringLiteral("all"), {{"templates", templates}}, texts));
    using Getter = QString (QJSlice::*)() const;
    // Rows follow the types and columns follow the scopes, in the same order as the two loops
    // above.
    const Getter getters[4][3] = {
        {&QJSlice::htmlEach, &QJSlice::htmlPage, &QJSlice::htmlSite},
        {&QJSlice::cssEach, &QJSlice::cssPage, &QJSlice::cssSite},
        {&QJSlice::jsEach, &QJSlice::jsPage, &QJSlice::jsSite},
        {&QJSlice::phpEach, &QJSlice::phpPage, &QJSlice::phpSite},
    };
    for (int t = 0; t < 4; ++t) {
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ((slice.get()->*getters[t][s])(), types[t] + QLatin1Char(':') + scopes[s]);
    }
}

TEST(QJSliceTemplates, NoneIsComputedAgainWhileTheEmptyTextStaysCached)
{
    QJTestBundle bundles;
    const auto slice = sliceFor(bundles.write(QStringLiteral("c"), {}, files));
    // No "templates" key: none, on every call.
    EXPECT_TRUE(slice->htmlPage().isNull());
    EXPECT_TRUE(slice->htmlPage().isNull());
    // contentArrayForType also answers none when there is no templates key.
    EXPECT_FALSE(slice->contentArrayForType(QStringLiteral("file"), QStringLiteral("each")));
    // No html entry and no "templateFile": the empty text, cached.
    EXPECT_EQ(slice->htmlEach(), QStringLiteral(""));
    EXPECT_FALSE(slice->htmlEach().isNull());

    // The new definition has an html page entry and a templateFile. The reads that follow show
    // which earlier results are kept: htmlPage was none before and is computed now, while htmlEach
    // keeps its cached empty text.
    slice->setInfoDict({{"templateFile", "t.html"},
                        {"templates", QVariantList{entry("html", "p.html", "page"), entry("css", "a.css", "page")}}});
    EXPECT_EQ(slice->htmlPage(), QStringLiteral("<P>")) << "a none result is not kept";
    EXPECT_EQ(slice->htmlEach(), QStringLiteral("")) << "the empty text is kept";
    EXPECT_EQ(slice->cssPage(), QStringLiteral("A{}"));

    // After this change, htmlPage keeps the text cached by the read before. jsPage is read here
    // for the first time, finds an empty list and answers the empty text, not none.
    slice->setInfoDict({{"templates", QVariantList{}}});
    EXPECT_EQ(slice->htmlPage(), QStringLiteral("<P>"));
    EXPECT_EQ(slice->jsPage(), QStringLiteral(""));
    EXPECT_FALSE(slice->jsPage().isNull());
}

TEST(QJSliceTemplates, FileNameSpellingsAndFileEntries)
{
    QJTestBundle bundles;
    // An entry with both spellings reads "fileName", so "both" gives S() to jsEach. "lower" has
    // only "filename" and still reads f.txt for the page.
    const QVariantMap both{{"type", "js"}, {"fileName", "s.js"}, {"filename", "f.txt"}};
    const QVariantMap lower = entry("js", "f.txt", "page", "filename");
    const QVariantMap noName{{"type", "js"}, {"scope", "page"}};
    const QVariantMap file1 = entry("file", "f.txt", "page");
    const QVariantMap file2 = entry("file", "missing.txt", "page");
    const auto slice = sliceFor(bundles.write(
        QStringLiteral("n"), {{"templates", QVariantList{both, lower, noName, file1, 7, file2}}}, files));
    EXPECT_EQ(slice->jsEach(), QStringLiteral("S()"));
    EXPECT_EQ(slice->jsPage(), QStringLiteral("F"));
    // contentForDict gives none for an entry without a file name and for a value that is no
    // dictionary.
    EXPECT_TRUE(slice->contentForDict(noName).isNull());
    EXPECT_TRUE(slice->contentForDict(QVariant()).isNull());
    // Asking this scopeless entry for the page scope gives none, because it counts as "each".
    EXPECT_TRUE(slice->contentForDict(both, QStringLiteral("js"), QStringLiteral("page")).isNull());
    // "file" entries are collected whole as dictionaries into filesPage, the one whose file is
    // missing included, and the integer 7 is skipped. Scopes that have no file entries answer
    // none.
    EXPECT_EQ(slice->filesPage(), (QVariantList{file1, file2}));
    EXPECT_FALSE(slice->filesEach());
    EXPECT_FALSE(slice->filesSite());
    // "file" entries are handed on, not read as text.
    EXPECT_EQ(slice->contentForType(QStringLiteral("file"), QStringLiteral("page")), QStringLiteral("F"));
}

TEST(QJSliceTemplates, UnreadableTextIsLoggedAndEmpty)
{
    QJTestBundle bundles;
    // bad.html holds bytes that cannot be read as text. Its read is logged and adds nothing, so
    // only t.html remains in the joined result.
    const auto slice = sliceFor(bundles.write(QStringLiteral("bad"),
                                              {{"templates", QVariantList{entry("html", "bad.html"), entry("html", "t.html")}}},
                                              {{"bad.html", QByteArray("ok \xc3\x28 no", 9)}, {"t.html", "<T>"}}));
    QJLogCapture log;
    EXPECT_EQ(slice->htmlEach(), QStringLiteral("<T>"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error reading cairn file: ")));
    // An empty path reads as the empty text, not none.
    EXPECT_EQ(QJSlice::fileContents(QString()), QStringLiteral(""));
    EXPECT_FALSE(QJSlice::fileContents(QString()).isNull());
    log.clear();
    // A file in a folder that does not exist also gives the empty text and logs the same message.
    EXPECT_EQ(QJSlice::fileContents(bundles.folder() + QLatin1String("/folder-missing/x")), QStringLiteral(""));
    EXPECT_TRUE(log.contains(QStringLiteral("Error reading cairn file: ")));
}

} // namespace
