/*
 * Checks that the NSURL helpers build QUrls that keep a name or path exactly. A name with spaces,
 * a colon, a percent sign, a question mark, a hash, non-ASCII letters or a slash stays a relative
 * URL whose path is that name. It also survives a trip through its encoded text. File URLs
 * percent-encode reserved characters, and they resolve relative paths against the current
 * directory.
 */
#include "foundation/NSURL.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(NSURL, RelativeURLsOfNamesStayRelativeAndResolveToTheName)
{
    const QUrl folder = QUrl::fromLocalFile("/store/files/");
    // Each name would mean something else if read as plain URL text: "a:b.png" would start with a
    // scheme, "q?.png" with a query, "#x" with a fragment and "50%.png" with an escape.
    for (const QString &name : {QString("a.png"), QString("a b.png"), QString("a:b.png"), QString("50%.png"),
                               QString("q?.png"), QString("#x"), QString("\u00e9t\u00e9.png"), QString("dir/a.png")}) {
        SCOPED_TRACE(name.toStdString());
        const QUrl url = NSURL::relativeURLWithName(name);
        EXPECT_TRUE(url.isValid());
        EXPECT_TRUE(url.isRelative());
        EXPECT_EQ(url.path(), name);
        // Only the text after the last slash counts, so "dir/a.png" gives "a.png", while a name
        // without a slash gives itself.
        EXPECT_EQ(NSURL::lastPathComponent(url), name.section('/', -1));
        // Through its own text and back, and resolved against a folder.
        const QUrl reparsed(url.toString(QUrl::FullyEncoded));
        EXPECT_TRUE(reparsed.isRelative());
        EXPECT_EQ(reparsed.path(), name);
        EXPECT_EQ(folder.resolved(url).toLocalFile(), "/store/files/" + name);
    }
}

TEST(NSURL, FileURLsOfPaths)
{
    EXPECT_EQ(NSURL::fileURLWithPath("/a b/c#d.png").toString(QUrl::FullyEncoded), "file:///a%20b/c%23d.png");
    EXPECT_EQ(NSURL::fileURLWithPath("x.png").toLocalFile(), QDir::current().absoluteFilePath("x.png"));
    // An empty path gives no file URL at all, not one for the current directory.
    EXPECT_FALSE(NSURL::fileURLWithPath("").isValid());
    EXPECT_EQ(NSURL::lastPathComponent(QUrl("file:///a/b%20c.png")), "b c.png");
    // A trailing slash is ignored, so the folder's own name comes back.
    EXPECT_EQ(NSURL::lastPathComponent(QUrl("https://example.com/dir/")), "dir");
}

} // namespace
