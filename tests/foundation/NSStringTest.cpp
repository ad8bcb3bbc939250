/*
 * Tables for the path and number readers: splitting and joining path components and extensions,
 * tilde expansion, standardizing, resolving symlinks in a real temporary directory, file URL text,
 * and reading integers, reals and booleans from the start of a string.
 */
#include "foundation/NSString.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// One row per path: its last component, its extension, the path without its extension and the path
// without its last component.
struct PathCase
{
    const char *path;
    const char *lastComponent;
    const char *extension;
    const char *withoutExtension;
    const char *withoutLastComponent;
};

// The odd names: hidden files, a trailing dot, several dots, trailing "/", the
// root and the empty path.
const PathCase kPathCases[] = {
    {"/a/b.txt", "b.txt", "txt", "/a/b", "/a"},
    {"a.b.c", "a.b.c", "c", "a.b", ""},
    {".hidden", ".hidden", "", ".hidden", ""},
    {"/x/.hidden.txt", ".hidden.txt", "txt", "/x/.hidden", "/x"},
    {"a.", "a.", "", "a.", ""},
    {"..", "..", "", "..", ""},
    {"/x.d/y", "y", "", "/x.d/y", "/x.d"},
    {"/a/b.txt/", "b.txt", "txt", "/a/b", "/a"},
    {"/a/b//", "b", "", "/a/b", "/a"},
    {"a//b", "b", "", "a//b", "a"},
    {"/a", "a", "", "/a", "/"},
    {"/", "/", "", "/", "/"},
    {"//", "/", "", "/", "/"},
    {"", "", "", "", ""},
};

// Trailing slashes are dropped before splitting, so "/a/b.txt/" acts as "/a/b.txt". A leading dot
// is not an extension, so ".hidden" keeps its whole name, and a dot in a directory name does not
// count, so "/x.d/y" has no extension. The root gives "/" both as its last component and as its
// parent.
TEST(NSStringPaths, ComponentsAndExtensionsOfOddNames)
{
    for (const PathCase &c : kPathCases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(NSString::lastPathComponent(path), QString::fromUtf8(c.lastComponent));
        EXPECT_EQ(NSString::pathExtension(path), QString::fromUtf8(c.extension));
        EXPECT_EQ(NSString::stringByDeletingPathExtension(path), QString::fromUtf8(c.withoutExtension));
        EXPECT_EQ(NSString::stringByDeletingLastPathComponent(path), QString::fromUtf8(c.withoutLastComponent));
    }
}

TEST(NSStringPaths, EmptyAnswersAreEmptyNotNull)
{
    EXPECT_FALSE(NSString::pathExtension(QStringLiteral("a")).isNull());
    EXPECT_FALSE(NSString::stringByDeletingLastPathComponent(QStringLiteral("a")).isNull());
}

// The slashes between the parts collapse to one and a trailing slash is dropped, so "/a//" + "/b/"
// gives "/a/b". Joining onto an empty path gives the component alone.
TEST(NSStringPaths, AppendingJoinsWithExactlyOneSlash)
{
    const struct
    {
        const char *path, *component, *joined;
    } cases[] = {
        {"/a", "b", "/a/b"},  {"/a/", "b", "/a/b"}, {"/a//", "/b/", "/a/b"}, {"", "b", "b"},
        {"/", "b", "/b"},     {"a", "", "a"},       {"a/", "", "a"},         {"", "", ""},
        {"a", "b/c", "a/b/c"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.component);
        EXPECT_EQ(NSString::stringByAppendingPathComponent(QString::fromUtf8(c.path), QString::fromUtf8(c.component)),
                  QString::fromUtf8(c.joined));
    }
}

// The extension is added after trailing slashes are dropped. Nothing is added to the empty path,
// to the root, or when the extension holds a slash.
TEST(NSStringPaths, AppendingAnExtension)
{
    const struct
    {
        const char *path, *extension, *result;
    } cases[] = {
        {"a", "txt", "a.txt"}, {"/x/a/", "txt", "/x/a.txt"}, {"a.tar", "gz", "a.tar.gz"}, {"a", "", "a"},
        {"", "txt", ""},       {"/", "txt", "/"},            {"a", "b/c", "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " . " + c.extension);
        EXPECT_EQ(NSString::stringByAppendingPathExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.result));
    }
}

// A leading and a trailing slash each come back as a "/" component, doubled slashes give no empty
// component, and the empty path has no components.
TEST(NSStringPaths, SplitIntoComponents)
{
    const struct
    {
        const char *path;
        QStringList components;
    } cases[] = {
        {"/a/b/", {"/", "a", "b", "/"}},
        {"a/b", {"a", "b"}},
        {"a//b", {"a", "b"}},
        {"a/", {"a", "/"}},
        {"/", {"/"}},
        {"//", {"/"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NSString::pathComponents(QString::fromUtf8(c.path)), c.components);
    }
}

// Only a leading "~" is expanded, and one naming an unknown user stays as written. Standardizing
// removes "." and empty components and climbs ".." over the component before it: "a/../b" gives
// "b", a ".." at the root stays at the root, so "/../a/.." gives "/", and "../a" keeps its leading
// "..".
TEST(NSStringPaths, TildeExpansionAndStandardizing)
{
    const QString home = QDir::homePath();
    const struct
    {
        QString path, expanded, standardized;
    } cases[] = {
        {"~", home, home},
        {"~/", home, home},
        {"~/x/./y/../z/", home + "/x/./y/../z", home + "/x/z"},
        {"/a//b/./c/", "/a//b/./c/", "/a/b/c"},
        {"/../a/..", "/../a/..", "/"},
        {"a/../b", "a/../b", "b"},
        {"../a", "../a", "../a"},
        {"./", "./", "."},
        {"x~", "x~", "x~"},
        {"~no-such-user-here/x", "~no-such-user-here/x", "~no-such-user-here/x"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(NSString::stringByExpandingTildeInPath(c.path), c.expanded);
        EXPECT_EQ(NSString::stringByStandardizingPath(c.path), c.standardized);
    }
}

TEST(NSStringPaths, ResolvingSymlinksFollowsLinksBeforeClimbing)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The temporary directory is resolved first, so the expected paths hold no links of their own.
    const QString root = NSString::stringByResolvingSymlinksInPath(temp.path());
    ASSERT_TRUE(QDir().mkpath(root + "/real/deep"));
    ASSERT_TRUE(QFile::link(root + "/real/deep", root + "/absolute"));
    ASSERT_TRUE(QFile::link("real/deep", root + "/relative"));
    // A link named loop that points to itself.
    ASSERT_TRUE(QFile::link("loop", root + "/loop"));

    const struct
    {
        QString path, resolved;
    } cases[] = {
        {root + "/absolute/file", root + "/real/deep/file"},
        {root + "/relative", root + "/real/deep"},
        // ".." after a link climbs from the link's target, as the file system does.
        {root + "/absolute/..", root + "/real"},
        {root + "/./real//deep/", root + "/real/deep"},
        {root + "/missing/../real", root + "/real"},
        // A loop is answered standardized rather than followed for ever.
        {root + "/loop/x", root + "/loop/x"},
        {"a/./b", "a/b"},
    };
    // "/missing/../real" shows that a component which does not exist is climbed over as text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(NSString::stringByResolvingSymlinksInPath(c.path), c.resolved);
    }
}

TEST(NSStringPaths, FileURLTextIsEncodedWithoutTrailingSlash)
{
    EXPECT_EQ(NSString::fileURLEncode("/a b/c#d/"), "file:///a%20b/c%23d");
    EXPECT_EQ(NSString::fileURLEncode("/\u00e9%"), "file:///%C3%A9%25");
    EXPECT_EQ(NSString::fileURLEncode("/"), "file://");
}

// Leading whitespace and one sign are skipped, and digits are read until the first other
// character; a string with no digit read gives 0. Out-of-range values clamp: "2147483648" reads as
// 2147483647 as an int but exactly as a 64-bit value, and anything beyond the 64-bit range clamps
// to the 64-bit limits.
TEST(NSStringNumbers, IntegerReaders)
{
    const struct
    {
        const char *text;
        int intValue;
        qint64 longLongValue;
    } cases[] = {
        {"42", 42, 42},
        {"  \t\n-17abc", -17, -17},
        {"+5", 5, 5},
        {"12.9", 12, 12},
        {"007", 7, 7},
        {"", 0, 0},
        {"abc", 0, 0},
        {"- 5", 0, 0},
        {"+-5", 0, 0},
        {"0x1A", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 2147483647, 2147483648LL},
        {"-2147483648", -2147483647 - 1, -2147483648LL},
        {"-99999999999", -2147483647 - 1, -99999999999LL},
        {"9223372036854775808", 2147483647, std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", -2147483647 - 1, std::numeric_limits<qint64>::min()},
        {"-99999999999999999999999", -2147483647 - 1, std::numeric_limits<qint64>::min()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::intValue(QString::fromUtf8(c.text)), c.intValue);
        EXPECT_EQ(NSString::longLongValue(QString::fromUtf8(c.text)), c.longLongValue);
    }
}

// Reading stops at the first character that cannot extend the number, so "2e" reads 2 and the
// dangling exponent is ignored. "inf", "nan" and hex give 0, overflow gives an infinity of the
// same sign, and underflow gives 0.
TEST(NSStringNumbers, RealReaders)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *text;
        double value;
    } cases[] = {
        {"3.25", 3.25},      {"  -0.5px", -0.5},   {".5", 0.5},   {"5.", 5.0},   {"1e3", 1000.0},
        {"1E-2x", 0.01},     {"2e", 2.0},          {"2e+", 2.0},  {".", 0.0},    {"-", 0.0},
        {"abc", 0.0},        {"inf", 0.0},         {"nan", 0.0},  {"0x10", 0.0}, {"1e400", infinity},
        {"-1e400", -infinity}, {"1e-400", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSString::doubleValue(QString::fromUtf8(c.text)), c.value);
    }
    EXPECT_FLOAT_EQ(NSString::floatValue("0.1"), 0.1f);
    // 1e39 is beyond the largest float, so floatValue gives infinity.
    EXPECT_TRUE(std::isinf(NSString::floatValue("1e39")));
}

TEST(NSStringNumbers, BoolReader)
{
    // The letters count after the sign and the zeros as the digits do.
    for (const char *yes : {"YES", "yes", "true", "T", " 1", "-1", "+0007", "9z", "0y", "+YES", "-T", " \t00true"})
        EXPECT_TRUE(NSString::boolValue(QString::fromUtf8(yes))) << yes;
    // After whitespace, one sign and any leading zeros, the next character decides: "0.5" stops at
    // the point and "0 y" at the space, so both are false, while " \t00true" reaches the t and is
    // true.
    for (const char *no : {"NO", "false", "0", "000", "-0", "0.5", "", "  ", "x", "+", "+-y", "0 y", "- y"})
        EXPECT_FALSE(NSString::boolValue(QString::fromUtf8(no))) << no;
}

} // namespace
