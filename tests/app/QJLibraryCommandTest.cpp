/*
 * Drives the `cairns library` command through cairns() with an environment whose XDG_DATA_HOME is
 * a temporary folder, so the user library lies at <home>/cairns/Cairns and the trash at
 * <home>/Trash. Blocks are bundles whose Info.plist dictionary is written directly into either the
 * user library or an extra folder passed with --library. The tests check exact output text and
 * exit codes: 0 on success, 1 for a usage error, 2 for an unknown or refused block, and 3 for a
 * missing library folder.
 */
#include "app/QJCairnsCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A private data folder (so a user library of the test's own) and an extra
// library folder, with block bundles written as XML property lists.
class LibraryCommand : public testing::Test
{
protected:
    // Only XDG_DATA_HOME differs from the system environment; the user library is created up front
    // so it exists even in tests that put nothing there.
    void SetUp() override
    {
        m_environment.insert("XDG_DATA_HOME", m_home.path());
        QDir().mkpath(userLibrary());
    }

    QString userLibrary() const { return m_home.path() + "/cairns/Cairns"; }
    QString extra() const { return m_extra.path(); }

    // Writes <folder>/<name>.cairn/Contents/Info.plist with entries inserted as raw, unescaped
    // XML, and answers the bundle path; a failed open marks the test failed but lets it go on.
    static QString writeBlock(const QString &folder, const QString &name, const QString &entries)
    {
        const QString bundle = folder + "/" + name + ".cairn";
        QDir().mkpath(bundle + "/Contents/Resources");
        QFile info(bundle + "/Contents/Info.plist");
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries
                    + "</dict></plist>\n")
                       .toUtf8());
        return bundle;
    }

    // Every block gets version 1.2 and build 12, which listings print as "1.2 (12)"; more is
    // appended as extra raw keys.
    static QString block(const QString &uid, const QString &title, const QString &more = QString())
    {
        return "<key>CFBundleIdentifier</key><string>" + uid + "</string><key>title</key><string>" + title
               + "</string><key>CFBundleShortVersionString</key><string>1.2</string>"
                 "<key>CFBundleVersion</key><string>12</string>"
               + more;
    }

    // Prepends the subcommand, so callers pass only what follows `cairns library`.
    CommandResult run(QStringList arguments) const
    {
        arguments.prepend("library");
        return cairns(arguments, m_environment);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_extra;
    // Copied from the system environment so the command still finds everything else it needs.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(LibraryCommand, ListsAndSearchesGroupsInOrder)
{
    // Both "Mine" bundles share a uid; the listing below shows the user library's title, not
    // "Shadowed", and only that one is marked removable.
    writeBlock(userLibrary(), "Mine", block("org.example.mine", "My Note", "<key>group</key><string>20###Text</string>"));
    writeBlock(extra(), "Head", block("org.example.head", "Big Headline", "<key>group</key><string>10###Text</string>"));
    writeBlock(extra(), "Plain", block("org.example.plain", "Plain"));
    writeBlock(extra(), "Secret", block("org.example.secret", "Secret", "<key>hidden</key><true/>"));
    writeBlock(extra(), "Page", block("org.example.page", "Page", "<key>type</key><string>template</string>"));
    writeBlock(extra(), "Mine", block("org.example.mine", "Shadowed"));

    // Without a group a block falls under "Other Cairns"; the hidden block is left out of this
    // listing.
    const CommandResult all = run({"list", "--library", extra()});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The framework's own blocks come first.
    EXPECT_EQ(all.out.toStdString(),
              "Basic\n"
              "  cloudImage  \"Cloud Image\"  1.0 (100)\n"
              "  cloud  \"Cloud\"  1.0 (100)\n"
              "  image  \"Image\"  1.0 (100)\n"
              "Text\n"
              "  org.example.mine  \"My Note\"  1.2 (12)  [removable]\n"
              "  org.example.head  \"Big Headline\"  1.2 (12)\n"
              "Other Cairns\n"
              "  org.example.page  \"Page\"  1.2 (12)\n"
              "  org.example.plain  \"Plain\"  1.2 (12)\n");
    // With --type cairn the template block disappears, and --hidden adds the hidden group last,
    // with --paths appending each bundle's path.
    const CommandResult hidden = run({"list", "--type", "cairn", "--hidden", "--paths", "--library", extra()});
    EXPECT_TRUE(hidden.out.endsWith("(hidden)\n  org.example.secret  \"Secret\"  1.2 (12)  [hidden]  " + extra()
                                    + "/Secret.cairn\n"))
        << hidden.out.toStdString();
    EXPECT_FALSE(hidden.out.contains("org.example.page"));

    // The search ignores case: "HEAD" matches "Big Headline".
    const CommandResult search = run({"search", "HEAD", "--library", extra()});
    EXPECT_EQ(search.exitCode, 0);
    EXPECT_EQ(search.out.toStdString(), "Text\n  org.example.head  \"Big Headline\"  1.2 (12)\n");
    // No match is still success: nothing on standard output and a note on standard error.
    const CommandResult none = run({"search", "nothing like it", "--library", extra()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err.toStdString(), "cairns library search: no block's title contains \"nothing like it\"\n");
}

TEST_F(LibraryCommand, ShowsABlockByUidOrPath)
{
    // Declares a feed address and a public key; show prints the address but reports the key only
    // as declared.
    writeBlock(userLibrary(), "Mine", block("org.example.mine", "Mine",
                                            "<key>SUFeedURL</key><string>https://example.org/feed.xml</string>"
                                            "<key>SUPublicEDKey</key><string>AAAA</string>"));
    // Has no CFBundleIdentifier, so it can only be shown by its path.
    const QString noUid = writeBlock(extra(), "NoUid", "<key>title</key><string>No Uid</string>");

    const CommandResult mine = run({"show", "org.example.mine"});
    ASSERT_EQ(mine.exitCode, 0) << mine.err.toStdString();
    EXPECT_TRUE(mine.out.startsWith("Block: " + userLibrary() + "/Mine.cairn\n"));
    EXPECT_TRUE(mine.out.contains("  hidden: NO  removable: YES  needs update: NO\n")) << mine.out.toStdString();
    EXPECT_TRUE(mine.out.endsWith("Library:\n  library folder: " + userLibrary() + "\n  removable: YES\n"
                                  "  feed address: https://example.org/feed.xml\n  key declared: YES\n"
                                  "  needs update: NO\n"))
        << mine.out.toStdString();

    const CommandResult byPath = run({"show", noUid, "--library", extra()});
    ASSERT_EQ(byPath.exitCode, 0) << byPath.err.toStdString();
    EXPECT_TRUE(byPath.out.contains("  uid: (none)\n"));
    // Blocks from an extra library folder are reported as not removable.
    EXPECT_TRUE(byPath.out.contains("  library folder: " + extra() + "\n  removable: NO\n  feed address: (none)\n"
                                    "  key declared: NO\n"))
        << byPath.out.toStdString();
}

// A uid the library does not hold is named with the closest one it does, as
// publishing names a mistyped block type; a uid near none gets no guess.
TEST_F(LibraryCommand, AnUnknownUidNamesTheClosest)
{
    writeBlock(userLibrary(), "Mine", block("org.example.mine", "Mine"));
    // A one-letter swap and a dropped letter get a guess; a uid unlike any installed one gets
    // none. Every case exits 2.
    const struct
    {
        QStringList arguments;
        const char *line;
    } cases[] = {
        {{"show", "org.example.mien"},
         "cairns library: no block 'org.example.mien' in the library (did you mean \"org.example.mine\"?)\n"},
        {{"uninstall", "org.exmple.mine"},
         "cairns library uninstall: no block 'org.exmple.mine' in the library (did you mean \"org.example.mine\"?)\n"},
        {{"show", "com.elsewhere.slideshow"}, "cairns library: no block 'com.elsewhere.slideshow' in the library\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.toStdString(), c.line);
    }
}

TEST_F(LibraryCommand, UninstallsOnlyUserBlocks)
{
    const QString mine = writeBlock(userLibrary(), "Mine", block("org.example.mine", "Mine"));
    const QString theirs = writeBlock(extra(), "Theirs", block("org.example.theirs", "Theirs"));

    // An extra-library block is refused and its bundle stays in place.
    const CommandResult refused = run({"uninstall", "org.example.theirs", "--library", extra()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("cannot be uninstalled")) << refused.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(theirs));

    // Uninstalling by path moves the bundle into the trash under XDG_DATA_HOME instead of deleting
    // it.
    const CommandResult done = run({"uninstall", mine});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(m_home.path() + "/Trash/files/Mine.cairn"));
    // After the move, the uid is unknown to both show and uninstall.
    EXPECT_EQ(run({"show", "org.example.mine"}).exitCode, 2);
    EXPECT_EQ(run({"uninstall", "org.example.mine"}).exitCode, 2);
}

TEST_F(LibraryCommand, UsageAndMissingFolders)
{
    // --help succeeds and prints the usage on standard output.
    const CommandResult help = run({"list", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: cairns library list"));
    // Each malformed call exits 1 with a line that starts with "cairns library" and ends by
    // pointing at --help.
    for (const QStringList &arguments : {QStringList{}, QStringList{"remove", "x"}, QStringList{"list", "extra"},
                                         QStringList{"show"}, QStringList{"list", "--type", "widget"},
                                         QStringList{"show", "x", "--paths"}, QStringList{"list", "--library"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandResult usage = run(arguments);
        EXPECT_EQ(usage.exitCode, 1);
        EXPECT_TRUE(usage.err.startsWith("cairns library")) << usage.err.toStdString();
        EXPECT_TRUE(usage.err.endsWith(" --help'.\n")) << usage.err.toStdString();
    }
    // A --library folder that does not exist is its own failure, exit code 3.
    const CommandResult missing = run({"list", "--library", extra() + "/missing"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(missing.err.contains("no such library folder"));
}

} // namespace
