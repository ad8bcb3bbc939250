/*
 * Tests QJLog formatting, its route through Qt's message handler, and how added sinks and
 * QJLogCapture receive lines, including sinks that log or remove themselves and logging from
 * several threads.
 */
#include "foundation/QJLog.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(QJLogTest, LinesAndBannersHaveTheSystemsFormat)
{
    EXPECT_EQ(QJLog::formatLine("addImage", "no data"), "addImage: no data");
    EXPECT_EQ(QJLog::formatBanner("Undo Add"), "########  Undo Add  ########");
    // An empty title still keeps both two-space gaps, giving four spaces between the hash runs.
    EXPECT_EQ(QJLog::formatBanner(""), "########    ########");

    QJLogCapture capture;
    QJLog::log("addImage", "no data");
    QJLog::banner("Remove (4)");
    // line() passes text as given, with no name prefix.
    QJLog::line("as given");
    EXPECT_EQ(capture.lines(), QStringList({"addImage: no data", "########  Remove (4)  ########", "as given"}));
    EXPECT_TRUE(capture.contains("Remove (4)"));
    capture.clear();
    EXPECT_TRUE(capture.lines().isEmpty());
}

// A global, because Qt's handler is a plain function pointer and cannot capture test state.
QStringList messagesSeenByQt;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messagesSeenByQt << message;
}

TEST(QJLogTest, TheSystemLogGoesThroughQtsMessageHandler)
{
    messagesSeenByQt.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    QJLog::log("loadProperties", "ignored");
    // The earlier handler is put back before asserting, so a failing expectation is not routed
    // into recordMessage.
    qInstallMessageHandler(previous);
    EXPECT_EQ(messagesSeenByQt, QStringList({"loadProperties: ignored"}));
}

TEST(QJLogTest, SinksSeeLinesOnlyWhileInstalled)
{
    QStringList seen;
    const QJLog::SinkId id = QJLog::addSink([&](const QString &line) { seen << line; });
    QJLog::line("one");
    QJLog::removeSink(id);
    QJLog::line("two");
    QJLog::removeSink(id); // a second removal does nothing
    EXPECT_EQ(seen, QStringList({"one"}));

    QJLogCapture outer;
    {
        // Captures nest: the outer one also sees what is logged while the inner one is installed.
        QJLogCapture inner;
        QJLog::line("both");
    }
    QJLog::line("outer only");
    EXPECT_EQ(outer.lines(), QStringList({"both", "outer only"}));
}

TEST(QJLogTest, ASinkMayLogAndRemoveItselfFromInsideItsCall)
{
    QJLogCapture capture;
    QJLog::SinkId id = 0;
    int calls = 0;
    id = QJLog::addSink([&](const QString &) {
        ++calls;
        // Removing itself first means the line logged next reaches the capture but never this sink
        // again, so calls stays at 1.
        QJLog::removeSink(id);
        QJLog::line("from inside the sink");
    });
    QJLog::line("trigger");
    QJLog::line("after");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(capture.lines(), QStringList({"trigger", "from inside the sink", "after"}));
}

TEST(QJLogTest, LinesFromManyThreadsAllReachTheSinks)
{
    QJLogCapture capture;
    std::atomic<int> counted{0};
    const QJLog::SinkId id = QJLog::addSink([&](const QString &) { ++counted; });
    std::vector<std::thread> threads;
    // Four threads of fifty lines each: 200 lines must reach both the counter sink and the
    // capture.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                QJLog::log("worker", QString::number(t * 100 + i));
        });
    }
    // Sinks come and go while the threads log.
    for (int i = 0; i < 50; ++i)
        QJLog::removeSink(QJLog::addSink([](const QString &) {}));
    // Joined before removing the counting sink, so no line can arrive after the count is read.
    for (std::thread &thread : threads)
        thread.join();
    QJLog::removeSink(id);
    EXPECT_EQ(counted, 200);
    EXPECT_EQ(capture.lines().size(), 200);
}

} // namespace
