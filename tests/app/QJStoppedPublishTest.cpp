#include "app/QJCairnsCommand.h"
#include "app/QJPublishFixture.h"
#include "app/QJTreeSnapshot.h"
#include "support/QJLocalHttpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

using namespace QJPublishFixture;

// A page of one "rest" block, which reads its value from the address while
// the page renders.
QString restPage(const QString &address)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>cairns</key><array>"
           "<dict><key>type</key><string>org.example.cairns.fixture.rest</string><key>newsURL</key><string>"
           + address.toHtmlEscaped() + "</string></dict></array></dict></plist>\n";
}

// Ctrl+C (SIGINT) or SIGTERM while a publish renders its page: the run's
// temporary folders go with it, its exit status is the shell's for the signal,
// and the previous publish in the output folder stays as it was. The run is
// stopped at a point it cannot leave by itself: its page reads from an address
// that never finishes answering (with read limits longer than the test), so
// once the server has the request, the page's temporary folder is made and
// nothing is written yet.
TEST(StoppedPublish, ASignalLeavesNoTemporaryFolderAndThePreviousPublish)
{
    QJLocalHttpServer server;
    server.answer("/news", {.body = R"({"title":"Quarry opens"})"});
    server.answer("/stalled", {.body = R"({"title":"Quarry opens"})", .stallMs = QJLocalHttpServer::stallsUntilStopped});
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString page = folder.filePath("news.plist");
    const QString out = folder.filePath("out");
    const QStringList arguments = {"publish", page, "--library", fixture("blocks"), "--out", out};
    ASSERT_TRUE(writeText(page, restPage(server.url("/news"))));
    const CommandResult first = cairns(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QMap<QString, QByteArray> published = QJTreeSnapshot::take(out);
    ASSERT_TRUE(published.contains("index.html")) << QJTreeSnapshot::listing(published).toStdString();
    ASSERT_TRUE(writeText(page, restPage(server.url("/stalled"))));

    const struct
    {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
    for (const auto &c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary.path());
        environment.insert("CAIRNS_TEST_CLOUD_LIMITS", "2,3600000,3600000,1024");
        QProcess run;
        run.setProcessEnvironment(environment);
        const int asked = server.requests("/stalled");
        run.start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), arguments);
        // Only a hang guard: the run waits for the server until it is stopped.
        const QDeadlineTimer guard(std::chrono::minutes(5));
        while (server.requests("/stalled") == asked && !run.waitForFinished(10) && !guard.hasExpired()) {
        }
        ASSERT_EQ(run.state(), QProcess::Running) << run.readAllStandardError().toStdString();
        ASSERT_GT(server.requests("/stalled"), asked);
        // The run's own folder, with the page's folder in it.
        const QStringList own = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(own.size(), 1);
        EXPECT_FALSE(QDir(temporary.filePath(own.first())).entryList({"cairns-*"}, QDir::Dirs).isEmpty());

        ASSERT_EQ(::kill(pid_t(run.processId()), c.signal), 0);
        ASSERT_TRUE(run.waitForFinished(5 * 60 * 1000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), c.exitCode) << run.readAllStandardError().toStdString();
        const QStringList left = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        const QMap<QString, QByteArray> after = QJTreeSnapshot::take(out);
        EXPECT_TRUE(after == published) << QJTreeSnapshot::listing(after).toStdString();
    }
}

} // namespace
