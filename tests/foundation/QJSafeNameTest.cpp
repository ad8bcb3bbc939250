/*
 * Tests QJSafeName: which names count as plain file names, and how names resolve against a folder.
 * The fixture builds a bundle folder holding an inner link, absolute and relative links that lead
 * out of it, and a link to a sibling folder whose name shares the bundle's prefix. resolveInside
 * must return a cleaned path inside the folder or a null string. isInside must resolve both of its
 * arguments before comparing them.
 */
#include "foundation/NSString.h"
#include "foundation/QJSafeName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(QJSafeName, PlainFileNames)
{
    // Leading dots and spaces are allowed, but only "." and ".." alone, a slash or U+0000 make a
    // name not plain.
    for (const QString &name : {QString("a.png"), QString(".hidden"), QString("..."), QString("a b"), QString("~x")})
        EXPECT_TRUE(QJSafeName::isPlainFileName(name)) << name.toStdString();
    for (const QString &name : {QString(), QString(""), QString("."), QString(".."), QString("a/b"), QString("/"),
                               QString("a") + QChar(0) + "b"})
        EXPECT_FALSE(QJSafeName::isPlainFileName(name)) << name.toStdString();
}

// A folder with an inner link (staying inside) and links that point out of it.
class QJSafeNameFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The temporary path is resolved first, in case it runs through a link, so the expected
        // strings match the resolver's resolved output.
        root = NSString::stringByResolvingSymlinksInPath(temp.path());
        folder = root + "/bundle";
        ASSERT_TRUE(QDir().mkpath(folder + "/Resources/images"));
        ASSERT_TRUE(QDir().mkpath(root + "/outside"));
        ASSERT_TRUE(QFile::link(root + "/outside", folder + "/escape"));
        // The relative target is taken from the link's own folder, Resources, so it reaches
        // root/outside.
        ASSERT_TRUE(QFile::link("../../outside", folder + "/Resources/relativeEscape"));
        // A relative link to a sibling folder that stays inside the bundle.
        ASSERT_TRUE(QFile::link("images", folder + "/Resources/inner"));
        // A link to a folder whose name starts with the bundle's: a plain prefix
        // test would take it for the inside.
        ASSERT_TRUE(QDir().mkpath(root + "/bundle-sibling"));
        ASSERT_TRUE(QFile::link(root + "/bundle-sibling", folder + "/sibling"));
    }

    QTemporaryDir temp;
    QString root;
    QString folder;
};

TEST_F(QJSafeNameFolder, ResolvesOnlyNamesThatStayInside)
{
    const struct
    {
        const char *name;
        // Where a name is accepted, the expected result is the folder plus this cleaned relative
        // path.
        const char *resolved; // relative to the folder; null when refused
    } cases[] = {
        {"Resources/images/a.png", "Resources/images/a.png"},
        {"Resources/not-yet-written.txt", "Resources/not-yet-written.txt"},
        {"Resources/./images//b.png", "Resources/images/b.png"},
        {"Resources/inner/c.png", "Resources/images/c.png"},
        {"/etc/passwd", nullptr},
        {"~/secret", nullptr},
        {"~", nullptr},
        {"..", nullptr},
        {"../outside/x", nullptr},
        {"Resources/../Resources/a", nullptr},
        {"escape/x", nullptr},
        {"escape", nullptr},
        {"Resources/relativeEscape/x", nullptr},
        {"sibling/x", nullptr},
        {"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is given relative to the folder; links inside it are followed, so "inner"
        // becomes "images".
        const QString resolved = QJSafeName::resolveInside(folder, QString::fromUtf8(c.name));
        if (c.resolved == nullptr)
            EXPECT_TRUE(resolved.isNull()) << resolved.toStdString();
        else
            EXPECT_EQ(resolved, folder + "/" + c.resolved);
    }
    // U+0000 is tested outside the table because C strings cannot hold it.
    EXPECT_TRUE(QJSafeName::resolveInside(folder, QString("a") + QChar(0) + "b").isNull());
}

TEST_F(QJSafeNameFolder, InsideTestResolvesBothSides)
{
    EXPECT_TRUE(QJSafeName::isInside(folder, folder));
    // A trailing slash on the folder and a link that stays inside still count as inside.
    EXPECT_TRUE(QJSafeName::isInside(folder + "/", folder + "/Resources/inner/x"));
    EXPECT_TRUE(QJSafeName::isInside(root + "/./bundle", folder + "/Resources"));
    EXPECT_FALSE(QJSafeName::isInside(folder, folder + "/escape/x"));
    // The sibling shares the folder's prefix as text but is outside it.
    EXPECT_FALSE(QJSafeName::isInside(folder, root + "/bundle-sibling"));
    EXPECT_FALSE(QJSafeName::isInside(folder, folder + "/../outside"));
    EXPECT_FALSE(QJSafeName::isInside(folder, QString()));
    // Every absolute path is inside the root folder.
    EXPECT_TRUE(QJSafeName::isInside("/", folder));
}

} // namespace
