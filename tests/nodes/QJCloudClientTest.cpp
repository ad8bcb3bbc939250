#include "support/QJLocalHttpServer.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "nodes/QJCloudCache.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJHostMonitor.h"
#include "nodes/QJNode.h"
#include "nodes/QJTcpHostMonitor.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

class FakeMonitor : public QJHostMonitor
{
public:
    bool reachable() override { return up; }
    std::atomic<bool> up{true};
};

// Small limits, so that the failing rows fail fast; the 1 s without data still
// lets a sanitizer build on a loaded machine answer the others in time (300 ms
// did not).
QJCloudLimits testLimits()
{
    QJCloudLimits limits;
    limits.maxRedirects = 2;
    limits.transferTimeoutMs = 1000;
    limits.totalTimeoutMs = 2000;
    limits.maxBytes = 1024;
    return limits;
}

class QJCloudClientTest : public ::testing::Test
{
protected:
    QString url(const QString &path) const { return server.url(path); }

    QJLocalHttpServer server;
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    QJCloudClient client{testLimits(), monitor};
};

QString compact(const std::optional<QJsonObject> &object)
{
    return object ? QString::fromUtf8(QJsonDocument(*object).toJson(QJsonDocument::Compact)) : QStringLiteral("(none)");
}

// One row per way the server answers: what each kind of read gives, how often
// the server was asked, and whether anything was kept.
TEST_F(QJCloudClientTest, ServerBehaviourTable)
{
    const QByteArray overCap(2000, 'x');
    server.answer("/obj", {.body = R"({"title":"T"})"});
    server.answer("/array", {.body = "[1,2]"});
    server.answer("/scalar", {.body = "3"});
    server.answer("/invalid", {.body = "{\"title\":"});
    server.answer("/empty", {.body = ""});
    server.answer("/nocontent", {.status = 204, .body = ""});
    server.answer("/missing", {.status = 404, .body = "not found page"});
    server.answer("/broken", {.status = 500, .body = "error page"});
    server.answer("/latin1", {.body = "caf\xe9"});
    server.answer("/text", {.body = "caf\xc3\xa9"});
    server.answer("/hop", {.redirectTo = QStringLiteral("/text")});
    server.answer("/tofile", {.redirectTo = QStringLiteral("file:///etc/passwd")});
    for (int i = 1; i <= 3; ++i)
        server.answer(QStringLiteral("/loop%1").arg(i), {.redirectTo = QStringLiteral("/loop%1").arg(i + 1)});
    server.answer("/loop4", {.body = "too far"});
    server.answer("/big", {.body = overCap});
    server.answer("/bigchunked", {.body = overCap, .chunked = true});
    server.answer("/stall", {.body = "slow body", .stallMs = 3000});
    server.answer("/late", {.body = "late", .delayMs = 3000});

    enum Kind { Json, Text };
    const struct
    {
        const char *address; // a path on the server, or a whole address
        Kind kind;
        const char *answer; // nullptr: none
        int requests; // of the address itself; of any path for the others
        bool keptAsText = false; // no JSON object, but kept for a text read
    } rows[] = {
        {"/obj", Json, R"({"title":"T"})", 1},
        {"/array", Json, nullptr, 1, true},
        {"/scalar", Json, nullptr, 1, true},
        {"/invalid", Json, nullptr, 1, true},
        {"/empty", Json, nullptr, 1},
        {"/empty", Text, nullptr, 1},
        {"/nocontent", Text, nullptr, 1},
        {"/missing", Text, nullptr, 1},
        {"/broken", Json, nullptr, 1},
        {"/latin1", Text, nullptr, 1},
        {"/text", Text, "caf\xc3\xa9", 1},
        {"/hop", Text, "caf\xc3\xa9", 1},
        {"/tofile", Text, nullptr, 1},
        {"/loop1", Text, nullptr, 1},
        {"/big", Text, nullptr, 1},
        {"/bigchunked", Text, nullptr, 1},
        {"/stall", Text, nullptr, 1},
        {"/late", Json, nullptr, 1},
        {"file:///etc/hostname", Text, nullptr, 0},
        {"data:text/plain,hello", Text, nullptr, 0},
        {"ftp://127.0.0.1/x", Json, nullptr, 0},
        {"not an address", Json, nullptr, 0},
    };
    for (const auto &row : rows) {
        client.flushCloudCache();
        const QString path = QString::fromUtf8(row.address);
        const bool local = path.startsWith(u'/');
        const QString address = local ? url(path) : path;
        const auto count = [&] { return local ? server.requests(path) : server.totalRequests(); };
        const int before = count();
        const QString got = row.kind == Json ? compact(client.cloudDataForURL(address))
                                             : client.cloudContentForURL(address).value_or(QStringLiteral("(none)"));
        const QString expected = row.answer ? QString::fromUtf8(row.answer) : QStringLiteral("(none)");
        EXPECT_EQ(got, expected) << row.address;
        EXPECT_EQ(count() - before, row.requests) << row.address;
        EXPECT_EQ(client.cloudCache().size(), row.answer || row.keptAsText ? 1 : 0) << row.address;
        // A kept answer is served again without asking the server.
        if (row.answer) {
            const QString again = row.kind == Json ? compact(client.cloudDataForURL(address))
                                                   : client.cloudContentForURL(address).value_or(QString());
            EXPECT_EQ(again, expected);
            EXPECT_EQ(count() - before, row.requests) << row.address;
        }
    }
    EXPECT_EQ(server.requests("/loop4"), 0);
    EXPECT_EQ(server.requests("/text"), 2); // once read, once through the redirect
}

TEST_F(QJCloudClientTest, RefusedAddressesAreLoggedOnceWithoutUserInformation)
{
    QJLogCapture log;
    const QString address = QStringLiteral("file://user:secret@host/etc/passwd");
    EXPECT_FALSE(client.cloudContentForURL(address));
    EXPECT_FALSE(client.cloudContentForURL(address));
    const QStringList lines = log.lines().filter(QStringLiteral("not a web address"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines.first().contains(QStringLiteral("secret")));
    EXPECT_FALSE(lines.first().contains(QStringLiteral("user")));
}

// One read of an address keeps its text and its JSON object side by side.
TEST_F(QJCloudClientTest, OneAddressReadBothWays)
{
    server.answer("/both", {.body = R"({"n":1})"});
    const QString address = url("/both");
    EXPECT_EQ(client.cloudContentForURL(address), QStringLiteral(R"({"n":1})"));
    EXPECT_EQ(client.cloudValueForURL(address, QStringLiteral("n")), QVariant(QStringLiteral("1")));
    EXPECT_EQ(server.requests("/both"), 1);
    EXPECT_EQ(client.fetchCloudCachedValueForKey(address).metaType(), QMetaType::fromType<QJsonObject>());
    EXPECT_EQ(client.cloudContentForURL(address), QStringLiteral(R"({"n":1})"));
    EXPECT_EQ(server.requests("/both"), 1);

    // A drop removes both kinds; a stored value is filed by its type.
    client.clearCloudCachedValueForKey(address);
    EXPECT_TRUE(client.cloudCache().isEmpty());
    client.storeCloudCachedValue(QVariantMap{{QStringLiteral("n"), 2}}, address);
    EXPECT_FALSE(client.cloudContentForURL(QStringLiteral("file:///x")));
    EXPECT_EQ(client.cloudValueForURL(address, QStringLiteral("n")), QVariant(QStringLiteral("2")));
    EXPECT_EQ(client.cloudContentForURL(address), QStringLiteral(R"({"n":1})"));
    EXPECT_EQ(server.requests("/both"), 2);
    client.storeCloudCachedValue(QVariant(), address);
    EXPECT_TRUE(client.cloudCache().isEmpty());
}

TEST_F(QJCloudClientTest, KeyPathTable)
{
    const QJsonObject item =
        QJsonDocument::fromJson(R"({"title":"T","n":3,"f":0.1,"big":1e21,"neg":-2.5,"yes":true,"no":false,
            "nothing":null,"items":[{"name":"first"},{"name":"second"}],"obj":{"k":[1,"a"]}})")
            .object();
    const struct
    {
        const char *keyPath;
        const char *value; // nullptr: none
    } rows[] = {
        {"title", "T"},          {"n", "3"},           {"f", "0.1"},         {"big", "1e+21"},
        {"neg", "-2.5"},         {"yes", "1"},         {"no", "0"},          {"nothing", nullptr},
        {"items.1.name", "second"}, {"items.2.name", nullptr}, {"items.-1", nullptr}, {"items.name", nullptr},
        {"obj", R"({"k":[1,"a"]})"}, {"obj.k", R"([1,"a"])"}, {"obj.k.1", "a"}, {"title.x", nullptr},
        {"", nullptr},           {"title.", nullptr},  {".title", nullptr},  {"items..name", nullptr},
        {"missing", nullptr},
    };
    for (const auto &row : rows) {
        const QVariant value = QJCloudClient::valueAtKeyPath(item, QString::fromUtf8(row.keyPath));
        EXPECT_EQ(value, row.value ? QVariant(QString::fromUtf8(row.value)) : QVariant()) << row.keyPath;
    }
}

// Every store, lookup and drop goes through one key: an address typed with a
// space or in other case finds the entry made from its normal form.
TEST_F(QJCloudClientTest, AddressesTypedDifferentlyShareOneEntry)
{
    EXPECT_EQ(QJCloudCache::key(QStringLiteral("HTTP://Cloud.EXAMPLE/a b/json")),
              QJCloudCache::key(QStringLiteral("http://cloud.example/a%20b/json")));
    server.answer("/a b/json", {.body = R"({"title":"spaced"})"});
    const QString typed = QStringLiteral("HTTP://127.0.0.1:%1/a b/json").arg(server.port());
    EXPECT_EQ(client.cloudValueForURL(url("/a%20b/json"), QStringLiteral("title")), QVariant(QStringLiteral("spaced")));
    EXPECT_EQ(client.cloudValueForURL(typed, QStringLiteral("title")), QVariant(QStringLiteral("spaced")));
    EXPECT_EQ(server.requests("/a b/json"), 1);
    client.clearCloudCachedValueForKey(typed);
    EXPECT_TRUE(client.cloudCache().isEmpty());
}

TEST_F(QJCloudClientTest, AnUnreachableHostGatesJsonButNotText)
{
    server.answer("/item/json", {.body = R"({"html":"<p>h</p>"})"});
    monitor->up = false;
    EXPECT_FALSE(client.cloudReachable());
    EXPECT_EQ(client.cloudValueForURL(url("/item/json"), QStringLiteral("html")), QVariant());
    EXPECT_EQ(server.totalRequests(), 0);
    EXPECT_TRUE(client.cloudCache().isEmpty());
    EXPECT_TRUE(client.cloudContentForURL(url("/item/json")));
    EXPECT_EQ(server.totalRequests(), 1);

    // The text's read kept the JSON object too.
    monitor->up = true;
    EXPECT_EQ(client.cloudValueForURL(url("/item/json"), QStringLiteral("html")), QVariant(QStringLiteral("<p>h</p>")));
    EXPECT_EQ(server.totalRequests(), 1);
}

// The caller blocks without running an event loop: work queued on the main
// thread before a slow read runs only after it.
TEST_F(QJCloudClientTest, AMainThreadReadRunsNoQueuedWork)
{
    server.answer("/slow", {.body = "slow", .delayMs = 150});
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    EXPECT_EQ(client.cloudContentForURL(url("/slow")), QStringLiteral("slow"));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// Template values read through the shared client: each address is fetched
// once, whether its whole text or values at key paths are asked.
TEST_F(QJCloudClientTest, RestValuesFetchOncePerAddress)
{
    auto shared = std::make_shared<QJCloudClient>(testLimits(), monitor);
    QJCloudClient::setShared(shared);
    server.answer("/feed", {.body = R"({"items":[{"title":"one"},{"title":"two"}]})"});
    server.answer("/note", {.body = "plain note"});
    auto node = QJNode::make();
    const QVariantMap path{{QStringLiteral("operator"), QStringLiteral(".")},
                           {QStringLiteral("operand"), QStringLiteral("items.1.title")}};
    const QVariantMap firstPath{{QStringLiteral("operator"), QStringLiteral(".")},
                                {QStringLiteral("operand"), QStringLiteral("items.0.title")}};
    EXPECT_EQ(node->stringForCustomWithCloudURL(QStringLiteral("k"), path, url("/feed")), QStringLiteral("two"));
    EXPECT_EQ(node->stringForCustomWithCloudURL(QStringLiteral("k"), firstPath, url("/feed")), QStringLiteral("one"));
    EXPECT_EQ(node->stringForCustomWithCloudURL(QStringLiteral("k"), {}, url("/note")), QStringLiteral("plain note"));
    EXPECT_EQ(node->stringForCustomWithCloudURL(QStringLiteral("k"), {}, url("/note")), QStringLiteral("plain note"));
    EXPECT_EQ(server.requests("/feed"), 1);
    EXPECT_EQ(server.requests("/note"), 1);

    EXPECT_EQ(node->stringForCustomWithCloudURL(QStringLiteral("k"), {}, QStringLiteral("file:///etc/hostname")),
              QString());
    EXPECT_EQ(server.totalRequests(), 2);
    QJCloudClient::setShared(nullptr);
}

TEST(QJTcpHostMonitorTest, OptimisticFirstAnswerThenProbesOnTheClock)
{
    QJManualSchedulerScope scheduler;
    const auto clock = [&scheduler] { return scheduler->now(); };
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    const quint16 port = listening.serverPort();

    QJHostProbeTiming timing;
    timing.connectTimeoutMs = 500;
    QJTcpHostMonitor monitor(QStringLiteral("127.0.0.1:%1").arg(port), clock, timing);
    EXPECT_TRUE(monitor.reachable());
    monitor.waitForProbe();
    EXPECT_TRUE(monitor.reachable());

    // Closed: still the last answer until the interval has passed.
    listening.close();
    scheduler->advance(29);
    EXPECT_TRUE(monitor.reachable());
    monitor.waitForProbe();
    EXPECT_TRUE(monitor.reachable());
    scheduler->advance(1);
    EXPECT_TRUE(monitor.reachable());
    monitor.waitForProbe();
    EXPECT_FALSE(monitor.reachable());

    // A closed port from the start: true until the first probe fails.
    QJTcpHostMonitor closed(QStringLiteral("127.0.0.1:%1").arg(port), clock, timing);
    EXPECT_TRUE(closed.reachable());
    closed.waitForProbe();
    EXPECT_FALSE(closed.reachable());

    QJTcpHostMonitor noHost(QString(), clock, timing);
    EXPECT_TRUE(noHost.reachable());
}

} // namespace

