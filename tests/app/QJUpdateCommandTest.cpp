/*
 * Tests of `cairns update`, run as a separate process against a library folder and a local HTTP
 * server that each test owns. SetUp installs Block.cairn at build 1, names the server's feed in
 * its Info.plist and serves a feed offering build 2, with a package signed by the key whose public
 * half that Info.plist carries. Each test calls `run()`, which appends `--library`, and compares
 * stdout, stderr and the exit code: 0 for success or nothing to do, 1 for a bad command line, 2
 * for an unknown block and 3 for a feed that cannot be read.
 */
#include "app/QJCairnsCommand.h"
#include "app/QJFrameworkAlone.h"
#include "support/QJLocalHttpServer.h"
#include "support/QJTestPackage.h"
#include "support/QJTestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Kind = QJTestPackage::Kind;

// Block.cairn at build 1 in a library folder of the test's own, naming the
// test server's feed and trusting the test's key; the server offers build 2.
class UpdateCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever the command keeps under XDG_DATA_HOME lands in this test's temporary folder, so
        // runs share nothing with the user's own data or with other tests.
        m_environment.insert("XDG_DATA_HOME", m_home.path());
        const QString feed = server.url("/feed.xml");
        const QString bundle = m_library.path() + "/Block.cairn";
        // mkpath makes Contents and Contents/Resources in one call, so Info.plist's folder exists
        // before writeFile opens the file for writing.
        QDir().mkpath(bundle + "/Contents/Resources");
        writeFile(bundle + "/Contents/Info.plist", info("1", feed));

        // The package holds the same block at build 2, naming the same feed. After the install the
        // block still checks against this server, which is what lets the later "already up to
        // date" step work.
        const QByteArray package = QJTestPackage::make({{"Block.cairn", Kind::Folder, {}, {}, 0755},
                                                        {"Block.cairn/Contents", Kind::Folder, {}, {}, 0755},
                                                        {"Block.cairn/Contents/Info.plist", Kind::File, info("2", feed), {}, 0644}});
        server.answer("/block.tar.gz", {.body = package, .contentType = "application/octet-stream"});
        // The feed offers build 2, with short version 1.2 as the check prints it. The enclosure
        // URL is relative to the feed, so it reaches /block.tar.gz. Its length and signature are
        // computed over exactly the bytes served there.
        const QString feedText =
            QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:cairns=\"urn:cairns:update:1\">"
                           "<channel><item><title>Block 2</title><pubDate>Tue, 01 Dec 2026</pubDate>"
                           "<cairns:version>2</cairns:version><cairns:shortVersionString>1.2</cairns:shortVersionString>"
                           "<enclosure url=\"block.tar.gz\" length=\"%1\" cairns:edSignature=\"%2\"/></item>"
                           "</channel></rss>")
                .arg(package.size())
                .arg(key.sign(package));
        server.answer("/feed.xml", {.body = feedText.toUtf8()});
    }

    // Points the installed block at another feed.
    void setFeed(const QString &feed) const { writeFile(m_library.path() + "/Block.cairn/Contents/Info.plist", info("1", feed)); }

    // Builds the plist at a given build with the test key and feed, and names the block "Block
    // <build>", the name the expected output lines carry.
    QByteArray info(const QString &build, const QString &feed) const
    {
        QByteArray plist = QJTestPackage::infoPlist("org.example.block", build, key.publicKeyBase64(), feed);
        return plist.replace("<string>Updated</string>", "<string>Block " + build.toUtf8() + "</string>");
    }

    // ASSERT_TRUE here leaves only writeFile, not the calling test, but gtest still records the
    // failure.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The arguments are taken by value, so appending `--library` never changes the caller's list,
    // and every run names this test's library.
    CommandResult run(QStringList arguments) const
    {
        arguments << "--library" << m_library.path();
        return cairns(arguments, m_environment);
    }

    QJTestSigningKey key;
    QJLocalHttpServer server;
    // Starts as the system environment. SetUp adds XDG_DATA_HOME, and a test may change it further
    // before calling `run()`.
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_library;
};

TEST_F(UpdateCommand, ChecksAndInstallsFromTheFeed)
{
    // A person reads the versions on stdout; the update log is for --verbose.
    const CommandResult check = run({"update", "check", "--allow-http"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(check.out.toStdString(), "org.example.block\tBlock 1\t(1) -> 1.2 (2)\n");
    EXPECT_EQ(check.err.toStdString(), "");
    // The check asked for the feed alone, with CairnAPIVersion=6 appended, and fetched no package.
    EXPECT_EQ(server.requestTargets(), QStringList{"/feed.xml?CairnAPIVersion=6"});
    const CommandResult verbose = run({"update", "check", "--allow-http", "--verbose"});
    EXPECT_TRUE(verbose.err.contains("+ CairnsUpdater: Block 1\n")) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains("+ CairnsUpdater: Time to update!  Let's do this!.\n"));

    // No progress line when stderr is no terminal.
    const CommandResult install = run({"update", "install", "org.example.block", "--allow-http"});
    EXPECT_EQ(install.exitCode, 0) << install.err.toStdString();
    // The install line shows the builds without a short version: "(1) -> (2)".
    EXPECT_EQ(install.out.toStdString(), "org.example.block\tBlock 2\t(1) -> (2)\n");
    EXPECT_EQ(install.err.toStdString(), "");

    const CommandResult show = run({"library", "show", "org.example.block"});
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_TRUE(show.out.contains("build: 2")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("needs update: NO")) << show.out.toStdString();

    // Nothing newer now: the block stays as it is, and that is no failure.
    const CommandResult current = run({"update", "install", "org.example.block", "--allow-http"});
    EXPECT_EQ(current.exitCode, 0) << current.err.toStdString();
    EXPECT_EQ(current.out.toStdString(), "org.example.block\tBlock 2\talready up to date\n");
    // With `--all` and nothing newer, the command succeeds and prints nothing at all.
    const CommandResult again = run({"update", "install", "--all", "--allow-http"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.toStdString(), "");
    EXPECT_EQ(again.err.toStdString(), "");
}

// A feed refused, answered with an error, on a server that is gone or that
// stalls: the check and the install say which feed and why, and exit 3.
TEST_F(UpdateCommand, AFeedThatCannotBeReadIsReported)
{
    // The URL is taken while the server listens, then the server stops, so connecting to that port
    // is refused.
    QJLocalHttpServer gone;
    const QString goneFeed = gone.url("/feed.xml");
    gone.stop();
    server.answer("/missing.xml", {.status = 404, .body = "gone"});
    // This server stalls until it is stopped, so the command gives up on its own after 30 s
    // without data. That wait is why this case runs the check only, through alsoInstall.
    server.answer("/stalled.xml", {.body = QByteArray(4096, ' '), .stallMs = QJLocalHttpServer::stallsUntilStopped});
    const struct
    {
        const char *name;
        QString feed;
        bool allowHttp;
        QString reason;
        // The installs wait as long as the check: a stall is waited for once.
        bool alsoInstall;
    } cases[] = {
        {"plain http", server.url("/feed.xml"), false, "plain http is refused; --allow-http allows it", true},
        {"answered 404", server.url("/missing.xml"), true, "answered 404", true},
        {"no server", goneFeed, true, "Connection refused", true},
        {"stalled", server.url("/stalled.xml"), true, "no data for 30 s", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setFeed(c.feed);
        // The same single line is expected for the check and for `install --all`.
        const QString line = QStringLiteral("cairns update: block \"Block 1\" (org.example.block): the feed "
                                            "%1?CairnAPIVersion=6: %2\n")
                                 .arg(c.feed, c.reason);
        // Each case runs the check first and then `install --all`, with `--allow-http` only where
        // the case sets it.
        for (const QStringList &verb : {QStringList{"check"}, QStringList{"install", "--all"}}) {
            if (verb.first() == "install" && !c.alsoInstall)
                continue;
            QStringList arguments = QStringList{"update"} + verb;
            if (c.allowHttp)
                arguments << "--allow-http";
            const CommandResult result = run(arguments);
            EXPECT_EQ(result.exitCode, 3) << verb.join(' ').toStdString();
            EXPECT_EQ(result.err.toStdString(), line.toStdString()) << verb.join(' ').toStdString();
            EXPECT_EQ(result.out.toStdString(), "");
        }
        if (!c.alsoInstall)
            continue;
        // A named block the same, once.
        const CommandResult named =
            run(QStringList{"update", "install", "org.example.block"} + (c.allowHttp ? QStringList{"--allow-http"} : QStringList{}));
        EXPECT_EQ(named.exitCode, 3);
        // A block named on the command line reports its feed failure in exactly one line.
        EXPECT_EQ(named.err.count(QLatin1String("cairns update: ")), 1) << named.err.toStdString();
    }
    // No failed case changed the installed block.
    const CommandResult show = run({"library", "show", "org.example.block"});
    EXPECT_TRUE(show.out.contains("build: 1")) << show.out.toStdString();
}

// Without the network library, the check says what it could not do and which
// file is missing, fetches nothing, and the block stays as it is.
TEST_F(UpdateCommand, WithoutTheNetworkLibraryTheCheckSaysWhy)
{
    QTemporaryDir framework;
    // The environment is changed so that the network library cannot be found. `missing` is the
    // path the error message must name.
    ASSERT_TRUE(useFrameworkAloneIn(framework.path(), m_environment));
    const QString missing = networkLibraryIn(framework.path());
    for (const QStringList &arguments :
         {QStringList{"update", "check", "--allow-http"}, {"update", "install", "org.example.block", "--allow-http"}}) {
        const CommandResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 3) << result.err.toStdString();
        // Only the start of the message is compared; the loader's own reason follows it.
        EXPECT_TRUE(result.err.startsWith("cairns update: block \"Block 1\" (org.example.block): the feed "
                                          + server.url("/feed.xml") + "?CairnAPIVersion=6: the network library "
                                          + missing + " could not be loaded: "))
            << result.err.toStdString();
    }
    // Neither run reached the server.
    EXPECT_EQ(server.totalRequests(), 0);
    const CommandResult show = run({"library", "show", "org.example.block"});
    EXPECT_TRUE(show.out.contains("build: 1")) << show.out.toStdString();
}

TEST_F(UpdateCommand, RefusesBadCommandLinesAndUnknownBlocks)
{
    // Exit 1 marks a malformed command line, such as a missing verb, an extra argument, `--all`
    // given with a name, or an unknown option. Exit 2 marks a block name that is not in the
    // library.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"update"}, 1},
        {{"update", "check", "extra"}, 1},
        {{"update", "install"}, 1},
        {{"update", "install", "--all", "org.example.block"}, 1},
        {{"update", "check", "--bogus"}, 1},
        {{"update", "install", "org.example.missing"}, 2},
    };
    for (const auto &c : cases) {
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << "\n" << result.err.toStdString();
    }
    // `--help` is run without the test's library or environment and still succeeds.
    EXPECT_EQ(cairns({"update", "--help"}).exitCode, 0);
}

} // namespace
