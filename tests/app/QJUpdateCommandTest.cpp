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
        m_environment.insert("XDG_DATA_HOME", m_home.path());
        const QString feed = server.url("/feed.xml");
        const QString bundle = m_library.path() + "/Block.cairn";
        QDir().mkpath(bundle + "/Contents/Resources");
        writeFile(bundle + "/Contents/Info.plist", info("1", feed));

        const QByteArray package = QJTestPackage::make({{"Block.cairn", Kind::Folder, {}, {}, 0755},
                                                        {"Block.cairn/Contents", Kind::Folder, {}, {}, 0755},
                                                        {"Block.cairn/Contents/Info.plist", Kind::File, info("2", feed), {}, 0644}});
        server.answer("/block.tar.gz", {.body = package, .contentType = "application/octet-stream"});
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

    QByteArray info(const QString &build, const QString &feed) const
    {
        QByteArray plist = QJTestPackage::infoPlist("org.example.block", build, key.publicKeyBase64(), feed);
        return plist.replace("<string>Updated</string>", "<string>Block " + build.toUtf8() + "</string>");
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    CommandResult run(QStringList arguments) const
    {
        arguments << "--library" << m_library.path();
        return cairns(arguments, m_environment);
    }

    QJTestSigningKey key;
    QJLocalHttpServer server;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_library;
};

TEST_F(UpdateCommand, ChecksAndInstallsFromTheFeed)
{
    // https only by default: the plain http feed is refused, nothing is fetched.
    CommandResult refused = run({"update", "check"});
    EXPECT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_EQ(refused.out.toStdString(), "");
    EXPECT_TRUE(refused.err.contains("refused feed address")) << refused.err.toStdString();
    EXPECT_EQ(server.totalRequests(), 0);

    const CommandResult check = run({"update", "check", "--allow-http"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(check.out.toStdString(), "org.example.block\tBlock 1\t(1)\n");
    EXPECT_TRUE(check.err.contains("+ CairnsUpdater: Block 1\n")) << check.err.toStdString();
    EXPECT_TRUE(check.err.contains("+ CairnsUpdater: Time to update!  Let's do this!.\n"));
    EXPECT_EQ(server.requestTargets(), QStringList{"/feed.xml?CairnAPIVersion=6"});

    const CommandResult install = run({"update", "install", "org.example.block", "--allow-http"});
    EXPECT_EQ(install.exitCode, 0) << install.err.toStdString();
    EXPECT_TRUE(install.err.contains("+ CairnsUpdater: Installing cairn with ID: 'org.example.block'\n"));
    EXPECT_TRUE(install.err.contains("+ CairnsUpdater: Finished with installation.\n")) << install.err.toStdString();

    const CommandResult show = run({"library", "show", "org.example.block"});
    EXPECT_EQ(show.exitCode, 0) << show.err.toStdString();
    EXPECT_TRUE(show.out.contains("build: 2")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("needs update: NO")) << show.out.toStdString();

    // Nothing newer now: the install leaves the block as it is.
    const CommandResult again = run({"update", "install", "--all", "--allow-http"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains("No update needed.")) << again.err.toStdString();
}

// Without the network library, the check says what it could not do and which
// file is missing, fetches nothing, and the block stays as it is.
TEST_F(UpdateCommand, WithoutTheNetworkLibraryTheCheckSaysWhy)
{
    QTemporaryDir framework;
    ASSERT_TRUE(useFrameworkAloneIn(framework.path(), m_environment));
    const QString missing = networkLibraryIn(framework.path());
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"update", "check", "--allow-http"}, 0},
        {{"update", "install", "org.example.block", "--allow-http"}, 3},
    };
    for (const auto &c : cases) {
        const CommandResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("cannot download '" + server.url("/feed.xml")))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(": the network library " + missing + " could not be loaded: "))
            << result.err.toStdString();
    }
    EXPECT_EQ(server.totalRequests(), 0);
    const CommandResult show = run({"library", "show", "org.example.block"});
    EXPECT_TRUE(show.out.contains("build: 1")) << show.out.toStdString();
}

TEST_F(UpdateCommand, RefusesBadCommandLinesAndUnknownBlocks)
{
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
    EXPECT_EQ(cairns({"update", "--help"}).exitCode, 0);
}

} // namespace
