#include "app/QJCairnsCommand.h"
#include "app/QJFrameworkAlone.h"
#include "support/QJLocalHttpServer.h"
#include "support/QJTestPictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTcpServer>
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
CommandResult php(const QString &file, const QString &workingFolder,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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
    // The "rest" values are read while publishing, once for the text and the
    // JSON of the key path; the cloud elements fetch nothing until the page runs.
    EXPECT_EQ(server.requests("/news"), 1);
    EXPECT_EQ(server.totalRequests(), 1);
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
    EXPECT_EQ(server.totalRequests(), 3);
    age(cache);
    EXPECT_EQ(php(index, elsewhere.path()).out, first.out);
    EXPECT_EQ(server.totalRequests(), 5);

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

// A page of "rest" blocks, one per address, and the environment with small
// read limits: 2 redirects, 1 s without data, 3 s in all, 1024 bytes.
QByteArray restPage(const QStringList &addresses)
{
    QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
                      "<key>type</key><string>template</string><key>cairns</key><array>\n";
    for (const QString &address : addresses)
        page += "<dict><key>type</key><string>org.example.cairns.fixture.rest</string><key>newsURL</key><string>"
                + address.toHtmlEscaped().toUtf8() + "</string></dict>\n";
    return page + "</array></dict></plist>\n";
}

QProcessEnvironment smallLimits()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CAIRNS_TEST_CLOUD_LIMITS"), QStringLiteral("2,1000,3000,1024"));
    return environment;
}

// Each way a service can fail a "rest" value is a problem of the page naming
// the block, the address and why; the value is published empty, and an
// address costs one read although the block reads it as text and as JSON.
TEST_F(CloudPublish, AFailedReadIsAProblemOfThePage)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/gone").arg(closed.serverPort());
    closed.close();
    server.answer("/404", {.status = 404, .body = "missing"});
    server.answer("/500", {.status = 500, .body = "broken"});
    server.answer("/204", {.status = 204});
    server.answer("/tofile", {.redirectTo = QStringLiteral("file:///etc/passwd")});
    server.answer("/todata", {.redirectTo = QStringLiteral("data:text/plain,hello")});
    server.answer("/toftp", {.redirectTo = QStringLiteral("ftp://127.0.0.1/x")});
    server.answer("/loop", {.redirectTo = QStringLiteral("/loop")});
    // Not a text type, which the server would compress into a trickle.
    server.answer("/endless", {.body = QByteArray(4096, 'x'), .contentType = "application/octet-stream", .endless = true});
    server.answer("/large", {.body = QByteArray(4096, 'x')});
    server.answer("/stall", {.body = R"({"title":"never"})", .stallMs = QJLocalHttpServer::stallsUntilStopped});
    server.answer("/text", {.body = "plain words"});
    server.answer("/latin1", {.body = "caf\xe9"});
    const struct
    {
        const char *address; // a path on the server, or a whole address
        const char *reason;
        int requests; // of the path
    } rows[] = {
        {"/404", "answered 404", 1},
        {"/500", "answered 500", 1},
        {"/204", "answered 204 with nothing", 1},
        {"/tofile", "redirect to file: refused", 1},
        {"/todata", "redirect to data: refused", 1},
        {"/toftp", "redirect to ftp: refused", 1},
        {"/loop", "more than 2 redirects", 3},
        {"/endless", "more than 1024 bytes", 1},
        {"/large", "more than 1024 bytes", 1},
        {"/stall", "no data for 1 s", 1},
        {"/text", "not JSON", 1},
        {"/latin1", "not UTF-8", 1},
        {"REFUSED", "connection refused", 0},
        {"file:///etc/hostname", "file: addresses are not read", 0},
    };
    QStringList addresses;
    for (const auto &row : rows)
        addresses << (row.address[0] == '/' ? server.url(row.address)
                                            : QString::fromUtf8(row.address).replace("REFUSED", refused));
    const QString pageFile = elsewhere.filePath("misbehaving.plist");
    ASSERT_TRUE(writeBytes(pageFile, restPage(addresses)));
    const CommandResult published =
        cairns({"publish", pageFile, "--library", qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/blocks",
                "--out", out.path()},
               smallLimits());
    EXPECT_EQ(published.exitCode, 3) << published.err.toStdString();
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString line = QStringLiteral("the cloud address \"%1\" given for \"news\" could not be read: %2; the "
                                            "value is published empty")
                                 .arg(addresses[i], QString::fromUtf8(rows[i].reason));
        EXPECT_TRUE(published.err.contains(QStringLiteral("cairns publish: page \"misbehaving\" (id 1), block ")))
            << published.err.toStdString();
        EXPECT_EQ(published.err.count(line), 1) << line.toStdString() << "\n" << published.err.toStdString();
        if (rows[i].address[0] == '/')
            EXPECT_EQ(server.requests(rows[i].address), rows[i].requests) << rows[i].address;
    }
    const QString html = QString::fromUtf8(readBytes(out.filePath("index.html")));
    EXPECT_EQ(html.count(R"(<p class="news-title"></p>)"), addresses.size()) << html.toStdString();
    EXPECT_EQ(html.count(R"(<p class="news-body"></p>)"), addresses.size() - 1) << html.toStdString();
    EXPECT_TRUE(html.contains(R"(<p class="news-body">plain words</p>)")) << html.toStdString();
}

// A cloud element or picture whose address its page's runtime refuses to read
// is a problem of the page when it is published.
TEST_F(CloudPublish, ARefusedCloudAddressIsAProblemOfThePage)
{
    QByteArray page = readBytes(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/cloud.plist");
    page.replace("CLOUD_BASE/items/c1", "javascript:alert(1)//items/c1");
    page.replace("CLOUD_BASE/items/p1", "file:///etc/items/p1");
    page.replace("CLOUD_BASE", server.url(QString()).toUtf8());
    const QString pageFile = elsewhere.filePath("cloud.plist");
    ASSERT_TRUE(writeBytes(pageFile, page));
    const CommandResult published =
        cairns({"publish", pageFile, "--library", qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/blocks",
                "--out", out.path()});
    EXPECT_EQ(published.exitCode, 3) << published.err.toStdString();
    for (const char *line : {"a cloud element: the cloud address \"javascript:alert(1)//items/c1/preview\" could not be "
                             "read: javascript: addresses are not read; the page shows nothing there",
                             "a cloud image element: the cloud address \"file:///etc/items/p1/json\" could not be read: "
                             "file: addresses are not read; the page shows nothing there"})
        EXPECT_TRUE(published.err.contains(QString::fromUtf8(line))) << published.err.toStdString();
}

// Publishing after https work ends without a crash: the network's threads are
// stopped and gone before the program's exit handlers free the TLS library.
// CAIRNS_TEST_EXIT_RUNS sets how many runs (a few hundred by hand).
TEST_F(CloudPublish, PublishAfterAnHttpsReadEndsCleanly)
{
    server.answer("/news", {.redirectTo = QStringLiteral("https://127.0.0.1:%1/news").arg(server.port())});
    QByteArray page = readBytes(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/cloud.plist");
    page.replace("CLOUD_BASE", server.url(QString()).toUtf8());
    const QString pageFile = elsewhere.filePath("cloud.plist");
    ASSERT_TRUE(writeBytes(pageFile, page));
    const int runs = qEnvironmentVariableIsSet("CAIRNS_TEST_EXIT_RUNS") ? qEnvironmentVariableIntValue("CAIRNS_TEST_EXIT_RUNS")
                                                                        : 24;
    const QStringList arguments = {"publish", pageFile, "--quiet", "--library",
                                   qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/tests/fixtures/publish/blocks", "--out"};
    // Four at a time, each into its own folder.
    QList<QTemporaryDir *> folders;
    QMap<int, int> exits;
    for (int done = 0; done < runs;) {
        QList<QProcess *> running;
        for (int i = 0; i < 4 && done + i < runs; ++i) {
            auto *process = new QProcess;
            QTemporaryDir *folder = new QTemporaryDir;
            folders << folder;
            process->start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), arguments + QStringList{folder->path()});
            running << process;
        }
        for (QProcess *process : running) {
            const bool finished = process->waitForFinished(60000);
            const int code = !finished ? -2 : process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
            ++exits[code];
            if (code != 0 && code != 3)
                ADD_FAILURE() << "exit " << code << ": " << process->readAllStandardError().toStdString();
            delete process;
            ++done;
        }
    }
    qDeleteAll(folders);
    QStringList counts;
    for (auto it = exits.cbegin(); it != exits.cend(); ++it)
        counts << QStringLiteral("exit %1: %2").arg(it.key()).arg(it.value());
    std::printf("%d runs: %s\n", runs, qPrintable(counts.join(QStringLiteral(", "))));
    EXPECT_EQ(exits.value(0) + exits.value(3), runs);
}

// A service that sends a byte every half second holds a page no longer than
// the read's deadline (3 s here, 30 s as shipped); the page then shows the
// cached copy, else nothing.
TEST_F(CloudPublish, TheRuntimeEndsADripAtItsDeadline)
{
    server.answer("/drip/preview", {.body = QByteArray(100, 'x'), .dripMs = 500});
    const QString address = server.url("/drip/preview");
    const QString cache = elsewhere.filePath("cache");
    const QString script = elsewhere.filePath("drip.php");
    ASSERT_TRUE(writeBytes(script, ("<?php\nrequire '" + runtime() + "';\n(new CloudCairn('" + address + "', '" + cache
                                    + "'))->render();\n")
                                       .toUtf8()));
    for (const QByteArray &cached : {QByteArray(), QByteArray("<p>kept copy</p>")}) {
        if (!cached.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(cache));
            ASSERT_TRUE(writeBytes(cache + "/" + QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex()
                                       + ".html",
                                   cached));
            age(cache);
        }
        QElapsedTimer timer;
        timer.start();
        const CommandResult run = php(script, elsewhere.path(), smallLimits());
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toUtf8(), cached);
        EXPECT_TRUE(run.err.contains("took more than 3 s")) << run.err.toStdString();
    }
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
