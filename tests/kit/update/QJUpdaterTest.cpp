/*
 * Tests the block updater at three levels. Feed parsing and version choice are tested directly,
 * and so are the address rules. Whole checks run through the UpdateService fixture against a local
 * HTTP server, comparing the delegate's event list and the installed marker file. Fault-point
 * tests install a hook that fails or kills the install at named points, both in process and in a
 * child copy of this test program. After QJBundleSwap::recover they expect one whole bundle,
 * either the old one or the new one, and no leftover files.
 */
#include "QJUpdateServiceFixture.h"

#include "foundation/QJLog.h"
#include "kit/update/QJBundleSwap.h"
#include "kit/update/QJUpdateFeed.h"
#include "kit/update/QJUpdateRun.h"

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

namespace {

using Format = QJTestPackage::Format;
using Kind = QJTestPackage::Kind;

// A full install. `refused` has "will install" with no "did install": the package was fetched and
// verified but rejected while it was being installed.
const QStringList installed{"feed 1", "found 2", "will install", "did install", "finish"};
const QStringList refused{"feed 1", "found 2", "will install", "finish"};
// Refused before the install starts: a bad signature, no key, a failed download.
const QStringList notDownloaded{"feed 1", "found 2", "finish"};

// Of the six items, only "One" and "Absolute" have both a version in the cairns namespace and a
// usable enclosure. The other four are dropped.
TEST(UpdateFeed, ReadsItemsSkipsInvalidOnesAndRefusesDTDs)
{
    const QUrl base("https://example.com/blocks/feed.xml");
    const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:cairns="urn:cairns:update:1" xmlns:other="urn:other"><channel>
<item><title>One</title><pubDate>Mon, 30 Nov 2026</pubDate><cairns:version>10</cairns:version>
  <cairns:shortVersionString>1.0</cairns:shortVersionString>
  <enclosure url="pkg/one.zip" length="12" type="application/zip" cairns:edSignature="c2ln"/></item>
<item><title>No version</title><enclosure url="two.zip" length="1"/></item>
<item><title>Wrong namespace</title><other:version>12</other:version><enclosure url="x.zip"/></item>
<item><title>No enclosure</title><cairns:version>13</cairns:version></item>
<item><title>Bad length</title><cairns:version>14</cairns:version><enclosure url="y.zip" length="-3"/></item>
<item><title>Absolute</title><cairns:version>9.1</cairns:version><enclosure url="https://cdn.example.net/nine.tar.xz"/></item>
</channel></rss>)";
    QJLogCapture log;
    QString error;
    // The cap is 1 << 20 = 1048576 bytes, far above this feed's size.
    const QList<QJUpdateItem> items = QJUpdateFeed::read(feed, base, 1 << 20, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "One");
    EXPECT_EQ(items[0].pubDate, "Mon, 30 Nov 2026");
    EXPECT_EQ(items[0].version, "10");
    EXPECT_EQ(items[0].shortVersionString, "1.0");
    EXPECT_EQ(items[0].url, QUrl("https://example.com/blocks/pkg/one.zip"));
    EXPECT_EQ(items[0].length, 12);
    EXPECT_EQ(items[0].type, "application/zip");
    EXPECT_EQ(items[0].edSignature, "c2ln");
    EXPECT_EQ(items[1].url, QUrl("https://cdn.example.net/nine.tar.xz"));
    // No length attribute gives -1; a negative one ("-3") drops the whole item instead.
    EXPECT_EQ(items[1].length, -1);
    // Four lines, one for each dropped item.
    EXPECT_EQ(log.lines().size(), 4);

    // The highest item strictly above the installed build.
    EXPECT_EQ(QJUpdateFeed::newestAbove(items, "9")->version, "10");
    EXPECT_EQ(QJUpdateFeed::newestAbove(items, "9.0.5")->version, "10");
    EXPECT_EQ(QJUpdateFeed::newestAbove(items, "10"), nullptr);
    // "10.0" compares equal to "10", so no item is strictly above it.
    EXPECT_EQ(QJUpdateFeed::newestAbove(items, "10.0"), nullptr);

    const struct
    {
        const char *name;
        QByteArray bytes;
        qint64 cap;
    } refusedFeeds[] = {
        {"a DTD", "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x \"y\">]><rss><channel/></rss>", 1 << 20},
        {"not well formed", "<rss><channel><item></channel>", 1 << 20},
        {"over the cap", feed, 100},
    };
    for (const auto &c : refusedFeeds) {
        QString problem;
        EXPECT_TRUE(QJUpdateFeed::read(c.bytes, base, c.cap, &problem).isEmpty()) << c.name;
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
}

// The second argument of isAllowedAddress allows plain http. https passes either way, http passes
// only when allowed, and file, ftp, a missing host or an empty address never pass.
TEST(UpdateAddresses, OnlyWebAddressesAndHttpOnlyWhenAllowed)
{
    const struct
    {
        const char *url;
        bool strict;
        bool withHttp;
    } cases[] = {
        {"https://example.com/feed.xml", true, true}, {"http://example.com/feed.xml", false, true},
        {"file:///etc/passwd", false, false},        {"ftp://example.com/feed.xml", false, false},
        {"https:///no-host", false, false},           {"", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QJUpdateRun::isAllowedAddress(QUrl(c.url), false), c.strict) << c.url;
        EXPECT_EQ(QJUpdateRun::isAllowedAddress(QUrl(c.url), true), c.withHttp) << c.url;
    }
}

TEST_F(UpdateService, InstallsASignedPackageInEachFormat)
{
    for (const Format format : {Format::TarGz, Format::TarXz, Format::Zip}) {
        SCOPED_TRACE(int(format));
        // Needed on every pass, because the end of the previous pass deletes the bundle.
        writeInstalled(key.publicKeyBase64());
        // The new bundle brings a new key, used by the next update.
        QJTestSigningKey next;
        // The new bundle carries `next`'s public key; the check below shows that the installed key
        // is replaced by it.
        publish(QJTestPackage::bundle("Block.cairn", uid, "2", "new", format, next.publicKeyBase64()));
        EXPECT_EQ(run(), installed);
        EXPECT_EQ(marker(), "new");
        EXPECT_EQ(QJUpdater(bundlePath(), settings).installed().build, "2");
        EXPECT_EQ(QJUpdater(bundlePath(), settings).installed().publicKey, next.publicKeyBase64());
        // No staging or backup copy is left beside the bundle.
        EXPECT_EQ(leftovers(), QStringList());
        QDir(bundlePath()).removeRecursively();
    }
}

TEST_F(UpdateService, AnInformationCheckDownloadsNothing)
{
    publish(QJTestPackage::bundle("Block.cairn", uid, "2"));
    EXPECT_EQ(run(false), (QStringList{"feed 1", "found 2", "finish"}));
    // The information check requested only the feed; the package was never fetched.
    EXPECT_EQ(server.requestTargets(), QStringList{"/feed.xml"});
    EXPECT_EQ(marker(), "old");

    // A feed whose only build equals the installed build 1. Its length and signature don't matter,
    // since nothing is fetched.
    server.answer("/feed.xml", {.body = feedWith(item("1", "block.tar.gz", 10, "x"))});
    EXPECT_EQ(run(false), (QStringList{"feed 1", "nothing", "finish"}));
}

TEST_F(UpdateService, RefusedPackagesLeaveTheOldBundleWhole)
{
    const QByteArray good = QJTestPackage::bundle("Block.cairn", uid, "2");
    const QJTestSigningKey stranger;
    // Builds a bundle with one extra entry of the given name and kind. Its Info.plist has build 2
    // and no key.
    const auto top = [](const QString &name, Kind kind = Kind::File, const QString &target = QString()) {
        return QJTestPackage::make({{"Block.cairn", Kind::Folder, {}, {}, 0755},
                                    {"Block.cairn/Contents", Kind::Folder, {}, {}, 0755},
                                    {"Block.cairn/Contents/Info.plist", Kind::File,
                                     QJTestPackage::infoPlist(uid, "2", QString()), {}, 0644},
                                    {name, kind, "x", target, 0644}});
    };
    struct Case
    {
        const char *name;
        QByteArray package;
        QString signature; // null: signed with the bundle's key
        QStringList events;
    };
    // The first three fail the signature check, so no install is attempted. The rest are signed
    // correctly and rejected during the install. "unsigned" passes an empty but non-null string,
    // so publish() does not sign it.
    const QList<Case> cases{
        {"unsigned", good, QStringLiteral(""), notDownloaded},
        {"tampered", good + QByteArray(1, '\0'), key.sign(good), notDownloaded},
        {"wrong key", good, stranger.sign(good), notDownloaded},
        {"two top folders", top("Other.cairn/x"), QString(), refused},
        {"parent reference", top("Block.cairn/../../evil"), QString(), refused},
        {"absolute name", top("/tmp/evil"), QString(), refused},
        {"hard link", top("Block.cairn/hard", Kind::HardLink, "Block.cairn/Contents/Info.plist"), QString(), refused},
        {"fifo", top("Block.cairn/fifo", Kind::Fifo), QString(), refused},
        {"link leading out", top("Block.cairn/Contents/out", Kind::Link, "../../.."), QString(), refused},
        {"absolute link", top("Block.cairn/abs", Kind::Link, "/etc/passwd"), QString(), refused},
        {"wrong identifier", QJTestPackage::bundle("Block.cairn", "org.example.other", "2"), QString(), refused},
        {"wrong build", QJTestPackage::bundle("Block.cairn", uid, "3"), QString(), refused},
        {"not an archive", QByteArray("just some bytes"), QString(), refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.package, "2", c.signature);
        QJLogCapture log;
        EXPECT_EQ(run(), c.events);
        EXPECT_EQ(marker(), "old");
        EXPECT_EQ(leftovers(), QStringList());
        // Every refusal is expected to log "not installed", whatever the reason.
        EXPECT_TRUE(log.contains("not installed")) << qPrintable(log.lines().join('\n'));
    }
    EXPECT_FALSE(QFileInfo::exists("/tmp/evil"));

    // A link that stays inside is kept.
    publish(top("Block.cairn/Contents/inside", Kind::Link, "Info.plist"));
    EXPECT_EQ(run(), installed);
    EXPECT_TRUE(QFileInfo(bundlePath() + "/Contents/inside").isSymLink());
}

TEST_F(UpdateService, KeylessBundlesAndRefusedAddressesDownloadNothing)
{
    const QByteArray package = QJTestPackage::bundle("Block.cairn", uid, "2");
    publish(package);
    // A bundle with no key: the feed is read, but the package is not fetched and "may not update"
    // is logged.
    writeInstalled(QString());
    QJLogCapture log;
    EXPECT_EQ(run(), (QStringList{"feed 1", "found 2", "finish"}));
    EXPECT_TRUE(log.contains("may not update"));
    writeInstalled("bm90IGEga2V5");
    EXPECT_EQ(run(), (QStringList{"feed 1", "found 2", "finish"}));
    // With the other key string as well, the server saw only the two feed requests.
    EXPECT_EQ(server.requestTargets(), (QStringList{"/feed.xml", "/feed.xml"}));

    writeInstalled(key.publicKeyBase64());
    settings.allowPlainHttp = false;
    // With plain http refused, the http feed is not requested at all, so not even "feed" is
    // reported.
    EXPECT_EQ(run(), QStringList{"finish"});
    EXPECT_TRUE(log.contains(": plain http is refused; --allow-http allows it"));
    EXPECT_EQ(run(true, "file://" + bundlePath() + "/Contents/Info.plist"), QStringList{"finish"});
    EXPECT_EQ(run(true, ""), QStringList{"finish"});
    // Still 2: none of the last three runs reached the server.
    EXPECT_EQ(server.totalRequests(), 2);

    // A package address the feed names with another scheme.
    settings.allowPlainHttp = true;
    // The package address uses another scheme. The item is still found, but the package is never
    // read.
    server.answer("/feed.xml", {.body = feedWith(item("2", "file:///etc/passwd", package.size(), key.sign(package)))});
    EXPECT_EQ(run(), (QStringList{"feed 1", "found 2", "finish"}));
    EXPECT_TRUE(log.contains("the package file:///etc/passwd: only https and http addresses are read"));
    EXPECT_EQ(marker(), "old");
}

// Whatever breaks, the delegate hears exactly one "finish". Feed failures give nothing else;
// package failures come after "feed 1" and "found 2".
TEST_F(UpdateService, BrokenTransfersEndWithOneFinish)
{
    const QByteArray package = QJTestPackage::bundle("Block.cairn", uid, "2");
    const QString signature = key.sign(package);
    const auto feedFor = [&](const QString &path, qint64 length) {
        return feedWith(item("2", path, length, signature));
    };
    constexpr int stalls = QJLocalHttpServer::stallsUntilStopped;
    struct Case
    {
        const char *name;
        QJLocalHttpServer::Answer feedAnswer;
        QJLocalHttpServer::Answer packageAnswer;
        qint64 length;
        QStringList events;
    };
    const QList<Case> cases{
        {"feed missing", {.status = 404, .body = "no"}, {}, package.size(), {"finish"}},
        {"feed stalls", {.body = feedFor("p.tgz", package.size()), .stallMs = stalls}, {}, package.size(), {"finish"}},
        {"feed cut short", {.body = feedFor("p.tgz", package.size()), .cutShort = true}, {}, package.size(), {"finish"}},
        {"package cut short", {}, {.body = package, .cutShort = true}, package.size(), {"feed 1", "found 2", "finish"}},
        {"package stalls", {}, {.body = package, .stallMs = stalls}, package.size(), {"feed 1", "found 2", "finish"}},
        {"package missing", {}, {.status = 404, .body = ""}, package.size(), {"feed 1", "found 2", "finish"}},
        {"length differs", {}, packageAnswer(package), package.size() + 1, {"feed 1", "found 2", "finish"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJLocalHttpServer::Answer feedAnswer = c.feedAnswer;
        // A default answer has a null body. Those cases get a normal feed naming p.tgz with the
        // case's length. In "length differs" the feed announces one byte more than is sent.
        if (feedAnswer.body.isNull())
            feedAnswer = {.body = feedFor("p.tgz", c.length)};
        server.answer("/feed.xml", feedAnswer);
        server.answer("/p.tgz", c.packageAnswer);
        EXPECT_EQ(run(), c.events);
        EXPECT_EQ(marker(), "old");
    }
    // Packages over the cap are refused as they arrive.
    settings.maxPackageBytes = package.size() - 1;
    server.answer("/feed.xml", {.body = feedFor("p.tgz", package.size())});
    server.answer("/p.tgz", packageAnswer(package));
    EXPECT_EQ(run(), (QStringList{"feed 1", "found 2", "finish"}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdateService, RedirectsAreFollowedFiveTimesAtMost)
{
    publish(QJTestPackage::bundle("Block.cairn", uid, "2"));
    // Builds the chain r0 → r1 → … → r6 → feed.xml.
    for (int i = 0; i < 6; ++i)
        server.answer(QStringLiteral("/r%1").arg(i), {.redirectTo = server.url(QStringLiteral("/r%1").arg(i + 1))});
    server.answer("/r6", {.redirectTo = server.url("/feed.xml")});
    // From r2 there are five hops (r3, r4, r5, r6, feed.xml), which is allowed. From r0 there are
    // seven, which is refused with only "finish".
    EXPECT_EQ(run(false, server.url("/r2")), (QStringList{"feed 1", "found 2", "finish"}));
    EXPECT_EQ(run(false, server.url("/r0")), QStringList{"finish"});
    // A redirect to a scheme that is not allowed is not followed.
    server.answer("/away", {.redirectTo = "file:///etc/passwd"});
    EXPECT_EQ(run(false, server.url("/away")), QStringList{"finish"});
}

TEST_F(UpdateService, ACancelledCheckDeliversNothing)
{
    // The feed stalls, so the first check stays in progress for the whole test.
    server.answer("/feed.xml", {.body = "<rss/>", .stallMs = QJLocalHttpServer::stallsUntilStopped});
    QJUpdater updater(bundlePath(), settings);
    RecordingDelegate delegate;
    delegate.feed = server.url("/feed.xml");
    updater.setDelegate(&delegate);
    updater.checkForUpdateInformation();
    updater.checkForUpdateInformation(); // busy: only a finish for this one
    QEventLoop wait;
    QTimer::singleShot(100, &wait, &QEventLoop::quit);
    wait.exec();
    // Within 100 ms only the busy second call has finished; the first is still running.
    EXPECT_EQ(delegate.events, QStringList{"finish"});
    EXPECT_TRUE(updater.updateInProgress());
    updater.cancel();
    EXPECT_FALSE(updater.updateInProgress());
    QTimer::singleShot(600, &wait, &QEventLoop::quit);
    wait.exec();
    // After cancel(), the stalled check delivers nothing more, not even its own finish.
    EXPECT_EQ(delegate.events, QStringList{"finish"});
}

// Fault injection -----------------------------------------------------------------

const char *const faultPoints[] = {"after-download", "after-verify",    "unpacking",
                                   "after-staging",  "between-renames", "before-cleanup"};

TEST_F(UpdateService, AFailureAtEachFaultPointKeepsOneWholeBundle)
{
    for (const bool exchange : {true, false}) {
        settings.exchangeRename = exchange;
        for (const char *point : faultPoints) {
            SCOPED_TRACE(std::string(point) + (exchange ? " exchange" : " fallback"));
            writeInstalled(key.publicKeyBase64());
            publish(QJTestPackage::bundle("Block.cairn", uid, "2"));
            bool reached = false;
            // `reached` stays true once the point is hit, so that call and every later one return
            // true and fail the install.
            QJUpdater::setFaultHook([&](const char *at) { return reached = reached || qstrcmp(at, point) == 0; });
            const QStringList events = run();
            QJUpdater::setFaultHook({});
            // With exchange renames, "between-renames" may never be hit, so reaching it is not
            // required there.
            if (!exchange || qstrcmp(point, "between-renames") != 0) {
                EXPECT_TRUE(reached);
            }
            // Failing before cleanup, or never failing, leaves the new bundle in place; any
            // earlier failure leaves the old one.
            const bool swapped = qstrcmp(point, "before-cleanup") == 0 || !reached;
            EXPECT_EQ(marker(), swapped ? "new" : "old");
            // Whether a failure counts as before or during the install is judged only by the event
            // count: three events means notDownloaded.
            EXPECT_EQ(events, swapped ? installed : (events.size() == 3 ? notDownloaded : refused));
            // Recovery runs before the leftover check; the bundle is then deleted so the next pass
            // starts from a fresh install.
            QJBundleSwap::recover(bundlePath());
            EXPECT_EQ(leftovers(), QStringList());
            QDir(bundlePath()).removeRecursively();
        }
    }
}

// The child half of the kill test: runs one install and ends the process at
// the point named in the environment. It exists only in the child programs
// that test starts.
constexpr int killedExitCode = 42;

class ChildKilledAtAFaultPoint : public UpdateService
{
public:
    void TestBody() override
    {
        const QByteArray point = qgetenv("QJ_UPDATE_EXIT_AT");
        const QString bundle = QString::fromLocal8Bit(qgetenv("QJ_UPDATE_BUNDLE"));
        settings.exchangeRename = qgetenv("QJ_UPDATE_EXCHANGE") == "1";
        // The bundle trusts this process's key.
        writeFile(bundle + "/Contents/Info.plist", QJTestPackage::infoPlist(uid, "1", key.publicKeyBase64()));
        publish(QJTestPackage::bundle("Block.cairn", uid, "2"));
        // QByteArray == const char * compares contents. _exit ends the process without running
        // destructors, so temporary files stay as they were at that moment.
        QJUpdater::setFaultHook([point](const char *at) {
            if (point == at)
                _exit(killedExitCode);
            return false;
        });
        QJUpdater updater(bundle, settings);
        RecordingDelegate delegate;
        delegate.feed = server.url("/feed.xml");
        updater.setDelegate(&delegate);
        updater.checkForUpdatesInBackground();
        QTimer::singleShot(20000, &delegate.loop, &QEventLoop::quit);
        delegate.loop.exec();
        // Exit code 3 differs from killedExitCode, so the parent's check fails and prints the
        // child's stderr.
        _exit(3); // the point was never reached
    }
};

// Registered only when the variable is set, so a normal run never contains this test. The parent's
// child process runs it alone through --gtest_filter.
const bool childRegistered = qEnvironmentVariableIsSet("QJ_UPDATE_EXIT_AT")
                             && testing::RegisterTest("UpdateServiceChild", "KilledAtAFaultPoint", nullptr, nullptr,
                                                      __FILE__, __LINE__,
                                                      []() -> UpdateService * { return new ChildKilledAtAFaultPoint; });

TEST_F(UpdateService, KilledAtEachFaultPointRecoveryLeavesOneWholeBundle)
{
    for (const bool exchange : {true, false}) {
        for (const char *point : faultPoints) {
            // Skipped, because that point may never be reached with exchange renames and the child
            // would then exit with 3.
            if (exchange && qstrcmp(point, "between-renames") == 0)
                continue;
            SCOPED_TRACE(std::string(point) + (exchange ? " exchange" : " fallback"));
            writeInstalled(key.publicKeyBase64());
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QJ_UPDATE_EXIT_AT", point);
            environment.insert("QJ_UPDATE_BUNDLE", bundlePath());
            environment.insert("QJ_UPDATE_EXCHANGE", exchange ? "1" : "0");
            child.setProcessEnvironment(environment);
            // Runs this same test program as the child, with the three variables telling it where
            // to stop.
            child.start(QCoreApplication::applicationFilePath(),
                        {"--gtest_filter=UpdateServiceChild.KilledAtAFaultPoint"});
            ASSERT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitCode(), killedExitCode) << child.readAllStandardError().toStdString();
            // The child died mid-install; recovery must leave exactly one whole bundle.
            QJBundleSwap::recover(bundlePath());
            // Killed before the swap: the old bundle; after it: the new one.
            const bool swapped = qstrcmp(point, "before-cleanup") == 0;
            EXPECT_EQ(marker(), swapped ? "new" : "old");
            // The installed build must match the marker: 2 after the swap, 1 before it.
            EXPECT_EQ(QJUpdater(bundlePath(), settings).installed().build, swapped ? "2" : "1");
            EXPECT_EQ(leftovers(), QStringList());
            QDir(bundlePath()).removeRecursively();
        }
    }
}

} // namespace
