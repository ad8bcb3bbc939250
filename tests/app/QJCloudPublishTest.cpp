#include "app/QJCairnsCommand.h"
#include "app/QJFrameworkAlone.h"
#include "support/QJLocalHttpServer.h"
#include "support/QJTestPictures.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray pngBytes()
{
    return QJTestPngBytes(QSize(3, 2), Qt::darkCyan);
}

// Runs a PHP file from `workingFolder` with every error shown.
CommandResult php(const QString &file, const QString &workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral("php"), {QStringLiteral("-d"), QStringLiteral("display_errors=1"), QStringLiteral("-d"),
                                          QStringLiteral("error_reporting=-1"), file});
    CommandResult run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.timedOut = true;
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void age(const QString &folder)
{
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-20 * 60), QFileDevice::FileModificationTime);
    }
}

class CloudPublish : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty())
            << "php-cli is missing: run scripts/install-deps.sh";
        server.answer("/items/c1/preview", {.body = "<p>cloud preview</p>"});
        server.answer("/items/p1/image.png", {.body = picture});
        server.answer("/news", {.body = R"({"title":"Quarry opens"})"});
    }

    QString runtime() const
    {
        return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/resources/cloud.php");
    }

    QJLocalHttpServer server;
    const QByteArray picture = pngBytes();
    QTemporaryDir out;
    QTemporaryDir elsewhere;
};

TEST_F(CloudPublish, APublishedCloudPageRendersUnderPhp)
{
    QByteArray page = readBytes(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/cloud.plist");
    page.replace("CLOUD_BASE", server.url(QString()).toUtf8());
    const QString pageFile = elsewhere.filePath("cloud.plist");
    ASSERT_TRUE(writeBytes(pageFile, page));
    const CommandResult published =
        cairns({"publish", pageFile, "--library",
                qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/blocks", "--out", out.path()});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    const QString index = out.filePath("index.php");
    const QString copied = out.filePath("rw_common/plugins/cairns/cloud.php");
    EXPECT_EQ(readBytes(copied), readBytes(runtime()));
    for (const QString &file : {index, copied}) {
        const CommandResult lint = runCommand("php", {"-l", file});
        EXPECT_EQ(lint.exitCode, 0) << lint.out.toStdString();
    }
    // The "rest" values are read while publishing, once as text and once as
    // JSON for the key path; the cloud elements fetch nothing until the page runs.
    EXPECT_EQ(server.requests("/news"), 2);
    EXPECT_EQ(server.totalRequests(), 2);
    const QString html = QString::fromUtf8(readBytes(index));
    EXPECT_TRUE(html.contains(R"(<p class="news-body">{"title":"Quarry opens"}</p>)")) << html.toStdString();
    EXPECT_TRUE(html.contains(R"(<p class="news-title">Quarry opens</p>)")) << html.toStdString();

    const QString cache = out.filePath("rw_common/plugins/cairns/cloud_cache");
    const CommandResult first = php(index, elsewhere.path());
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("<b>raw</b><p>cloud preview</p>")) << first.out.toStdString();
    for (const char *word : {"Warning", "Notice", "Deprecated", "Fatal"})
        EXPECT_FALSE(first.out.contains(QLatin1String(word))) << first.out.toStdString();
    EXPECT_EQ(readBytes(cache + "/p1.png"), picture);
    EXPECT_EQ(server.requests("/items/c1/preview"), 1);
    EXPECT_EQ(server.requests("/items/p1/image.png"), 1);

    // Fresh copies: no request. Aged ones: fetched again.
    EXPECT_EQ(php(index, elsewhere.path()).out, first.out);
    EXPECT_EQ(server.totalRequests(), 4);
    age(cache);
    EXPECT_EQ(php(index, elsewhere.path()).out, first.out);
    EXPECT_EQ(server.totalRequests(), 6);

    // The service gone: the stale copies stay in use.
    server.stop();
    age(cache);
    const CommandResult offline = php(index, elsewhere.path());
    EXPECT_EQ(offline.out, first.out);
    EXPECT_EQ(readBytes(cache + "/p1.png"), picture);
}

// Without the network library the page is published all the same, with the
// values read while publishing empty, as when the service cannot be reached;
// the page's problem says what could not be fetched and which file is missing.
TEST_F(CloudPublish, WithoutTheNetworkLibraryThePageIsPublishedWithoutTheReadValues)
{
    QByteArray page = readBytes(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/cloud.plist");
    page.replace("CLOUD_BASE", server.url(QString()).toUtf8());
    const QString pageFile = elsewhere.filePath("cloud.plist");
    ASSERT_TRUE(writeBytes(pageFile, page));
    QTemporaryDir framework;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ASSERT_TRUE(useFrameworkAloneIn(framework.path(), environment));
    const CommandResult published =
        cairns({"publish", pageFile, "--library", qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/blocks",
                "--out", out.path()},
               environment);
    EXPECT_EQ(published.exitCode, 3) << published.err.toStdString();
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_TRUE(published.err.contains("cairns publish: page \"cloud\" (id 1): cloud: cannot fetch the cloud content of "
                                       + server.url("/news")))
        << published.err.toStdString();
    const QString missing = networkLibraryIn(framework.path());
    EXPECT_TRUE(published.err.contains("the network library " + missing + " could not be loaded: "))
        << published.err.toStdString();
    const QString html = QString::fromUtf8(readBytes(out.filePath("index.php")));
    EXPECT_TRUE(html.contains(R"(<p class="news-body"></p>)")) << html.toStdString();
}

// Addresses and names that could reach local files or write server code are
// refused before any read or write.
TEST_F(CloudPublish, TheRuntimeRefusesWhatIsNoWebPicture)
{
    server.answer("/hop/preview", {.redirectTo = QStringLiteral("file:///etc/hostname")});
    server.answer("/items/p2/image.png", {.body = "<?php echo 'not a picture';"});
    server.answer("/items/p3/image.php", {.body = "<?php echo 'server code';"});
    const QString cache = elsewhere.filePath("cache");
    const struct
    {
        const char *call;
    } cases[] = {
        {"(new CloudCairn('file:///etc/hostname', 'CACHE'))->render();"},
        {"(new CloudCairn('BASE/hop/preview', 'CACHE'))->render();"},
        {"(new CloudImage('BASE/items/p3/json', 'php', 'CACHE'))->render();"},
        {"(new CloudImage('BASE/items/../json', 'png', 'CACHE'))->render();"},
        {"(new CloudImage('file:///etc/json', 'png', 'CACHE'))->render();"},
        {"(new CloudImage('BASE/items/p2/json', 'png', 'CACHE'))->render();"},
    };
    for (const auto &c : cases) {
        QString call = QString::fromUtf8(c.call);
        call.replace("BASE", server.url(QString())).replace("CACHE", cache);
        const QString script = elsewhere.filePath("call.php");
        ASSERT_TRUE(writeBytes(script, ("<?php\nrequire '" + runtime() + "';\n" + call + "\n").toUtf8()));
        const CommandResult run = php(script, elsewhere.path());
        EXPECT_EQ(run.exitCode, 0) << c.call << run.err.toStdString();
        EXPECT_EQ(run.out, QString()) << c.call;
        EXPECT_TRUE(QDir(cache).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.call;
    }
    EXPECT_EQ(server.requests("/items/p3/image.php"), 0);
    EXPECT_EQ(server.requests("/items/p2/image.png"), 1);
}

} // namespace
