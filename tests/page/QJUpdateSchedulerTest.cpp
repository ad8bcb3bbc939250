/*
 * Tests how the scheduler finds block updates and installs them, with a manual clock so that each
 * 0.25 s timer step fires only when a test advances it. The fixture installs in-memory user
 * defaults and catches the developer log through the line sink. It builds the scheduler with a
 * factory that gives one fake updater per bundle path, or none when told to refuse. Checks walk
 * the queue from its end and queue what they find for install. Installs then drain that queue, and
 * a page with an editor reloads after each one. Further tests cover the daily check, the feed
 * address, busy or missing updaters, the plugin's own update, and a race on threads.
 */
#include "kit/update/QJFakeUpdater.h"
#include "kit/library/QJLibraryFixture.h"

#include "foundation/QJManualScheduler.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJUpdateScheduler.h"

#include "QJFakePageViews.h"

#include "page/QJCairnsKitPlugin.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <thread>
#include <vector>
#include <QHash>

namespace {

const QString feedKey = QStringLiteral("SUFeedURL");
const QString buildKey = QStringLiteral("CFBundleVersion");

// A library of blocks, fake updaters per bundle path, the manual clock and the
// developer log's lines.
class UpdateSchedule : public QJLibraryFixture
{
protected:
    void SetUp() override
    {
        QJLibraryFixture::SetUp();
        m_defaults = QJUserDefaults::makeInMemory();
        QJUserDefaults::setStandard(m_defaults);
        QJUpdateScheduler::setLineSink([this](const QString &line) { lines << line; });
        // The factory keeps the updater it makes for each path and hands it back on later calls,
        // so a test can fetch it with updaterOf. With refuseUpdaters set it returns nullptr.
        schedule = std::make_unique<QJUpdateScheduler>([this](const QString &path) -> std::shared_ptr<QJUpdater> {
            if (refuseUpdaters)
                return nullptr;
            auto &updater = updaters[path];
            if (!updater)
                updater = std::make_shared<QJFakeUpdater>(path);
            return updater;
        });
    }

    void TearDown() override
    {
        // The scheduler is destroyed before the sink and defaults it writes to are cleared. The
        // library controller then reloads, so no test inherits another's block list.
        schedule.reset();
        QJUpdateScheduler::setLineSink({});
        QJUserDefaults::setStandard(nullptr);
        QJSlicesController::reload();
        QJLibraryFixture::TearDown();
    }

    // Writes a block whose bundle id is "org.example." plus the lowercased name. A null feed or
    // build leaves that key out, which keeps the block out of checks. The returned bundle path is
    // the key for its updater.
    QString block(const QString &name, const QString &feed, const QString &build = QStringLiteral("1"))
    {
        QVariantMap extra{{QStringLiteral("title"), name}};
        if (!feed.isNull())
            extra.insert(feedKey, feed);
        if (!build.isNull())
            extra.insert(buildKey, build);
        return writeBlock(userFolder(), name, QStringLiteral("org.example.") + name.toLower(), extra);
    }

    // Yields a null pointer for a path whose updater was never asked for.
    std::shared_ptr<QJFakeUpdater> updaterOf(const QString &path) { return updaters.value(path); }

    static QString message(const QString &text) { return QStringLiteral("+ CairnsUpdater: ") + text; }

    // advance returns how many timer steps fired within the span it covers.
    QJManualSchedulerScope clock;
    std::unique_ptr<QJUpdateScheduler> schedule;
    QHash<QString, std::shared_ptr<QJFakeUpdater>> updaters;
    bool refuseUpdaters = false;
    QStringList lines;

private:
    std::shared_ptr<QJUserDefaults> m_defaults;
};

TEST_F(UpdateSchedule, ChecksBlocksInReverseOrderThenInstallsWhatWasFound)
{
    const QString alpha = block("Alpha", "https://example.com/alpha.xml");
    block("Beta", QString());                                   // no feed: not checked
    block("Delta", "https://example.com/delta.xml", QString()); // no build: not checked
    // This feed is wrapped in quotes, with a stray apostrophe before the closing one. Both are
    // trimmed, and since the address already has a query, the version goes on with "&".
    const QString gamma = block("Gamma", "\"https://example.com/gamma.xml?x=1'\"");
    // The popover's list is marked when an update is found and filled again
    // after an install.
    const auto popover = filledList("cairn");
    schedule->setPopoverList(popover);

    schedule->checkSlices();
    // checkSlices posts the uid list to the main queue, so nothing is listed until that queue
    // runs.
    EXPECT_TRUE(schedule->slicesToBeChecked().isEmpty()); // the uids arrive on the main queue
    clock->runMainQueue();
    // Only Alpha and Gamma have both a feed and a build, and they are listed in library order.
    EXPECT_EQ(schedule->slicesToBeChecked(), (QStringList{"org.example.alpha", "org.example.gamma"}));

    // One step per 0.25 s; the last block of the list first.
    EXPECT_EQ(clock->advance(0.24), 0);
    EXPECT_EQ(clock->advance(0.01), 1);
    const auto gammaUpdater = updaterOf(gamma);
    ASSERT_TRUE(gammaUpdater);
    EXPECT_EQ(gammaUpdater->calls, QStringList{"information"});
    EXPECT_EQ(schedule->updateFeedURLString(gammaUpdater.get()),
              "https://example.com/gamma.xml?x=1&CairnAPIVersion=6");
    // Version "2" found but not installed queues Gamma for install. It also marks Gamma as needing
    // an update in both the shared library and the popover's list.
    gammaUpdater->report("2", false);
    EXPECT_EQ(schedule->slicesToBeInstalled(), QStringList{"org.example.gamma"});
    EXPECT_TRUE(QJSlicesController::itemForUid(QStringLiteral("org.example.gamma"))->needsUpdate());
    EXPECT_TRUE(popover->arrangedItemForUid(QStringLiteral("org.example.gamma"))->needsUpdate());

    clock->advance(0.25);
    const auto alphaUpdater = updaterOf(alpha);
    ASSERT_TRUE(alphaUpdater);
    EXPECT_EQ(schedule->updateFeedURLString(alphaUpdater.get()), "https://example.com/alpha.xml?CairnAPIVersion=6");
    alphaUpdater->report("3", false);
    clock->advance(0.25);
    // Alpha's report and one more step leave no timer pending: the check run has ended.
    EXPECT_EQ(clock->pendingTimerCount(), 0); // the check run is over
    EXPECT_EQ(schedule->slicesToBeInstalled(), (QStringList{"org.example.gamma", "org.example.alpha"}));

    const QString separator = QJUpdateScheduler::separator();
    EXPECT_EQ(separator, "+-------------------------------------");
    // The first twelve lines are the log block for Gamma's appcast, framed by separators.
    EXPECT_EQ(lines.mid(0, 12), (QStringList{"\n", separator, message("Gamma"), separator,
                                             message("Done reading appcast."), separator, message("Title: 'Update'"),
                                             message("Version: '2'"), message("Display Version: 'v2'"),
                                             message("Date: 'Tue, 01 Dec 2026'"), separator,
                                             message("Time to update!  Let's do this!.")}));

    // Both found updates install, the last queued first, then the run ends;
    // a page with an editor logs the lines and reloads after each install.
    FakePageViewsScope fakes;
    const auto page = QJCairnsKitPlugin::make();
    const auto editor = std::make_shared<EmptyEditor>();
    page->setNodeController(editor);
    lines.clear();
    // The install run takes the queue from its end, so Alpha, queued last, installs first.
    schedule->installSlices();
    EXPECT_TRUE(schedule->installing());
    clock->advance(0.25);
    EXPECT_EQ(alphaUpdater->calls.last(), "background");
    EXPECT_EQ(lines.first(), message("Installing cairn with ID: 'org.example.alpha'"));
    // An installed report drops Alpha from the queue and logs the finish line.
    alphaUpdater->report("3", true);
    EXPECT_EQ(schedule->slicesToBeInstalled(), QStringList{"org.example.gamma"});
    EXPECT_TRUE(lines.contains(message("Finished with installation.")));
    clock->advance(0.25);
    EXPECT_EQ(gammaUpdater->calls.last(), "background");
    gammaUpdater->report("2", true);
    clock->advance(0.25);
    EXPECT_FALSE(schedule->installing());
    EXPECT_TRUE(schedule->slicesToBeInstalled().isEmpty());
    // The reload after an install dropped the shared list: the lookup reads afresh.
    EXPECT_FALSE(QJSlicesController::itemForUid(QStringLiteral("org.example.gamma"))->needsUpdate());
    EXPECT_FALSE(popover->arrangedItemForUid(QStringLiteral("org.example.gamma"))->needsUpdate());
    // The page reloaded once for each of the two installs.
    EXPECT_EQ(fakes.of(*page).calls, (QStringList{"reload", "reload"}));
    // The page's debug buffer holds every log line of the run, each ended by a newline.
    EXPECT_EQ(page->debugLogBuffer(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(UpdateSchedule, TheDailyCheckRunsOncePerProcessAndDay)
{
    block("Alpha", "https://example.com/alpha.xml");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case
    {
        const char *name;
        QVariant lastCheck;
        bool force;
        bool alreadyRan;
        bool runs;
    };
    // Each case gives the stored last-check value, whether the check is forced, and whether this
    // scheduler already ran one. A run shows as one queued uid. 86400 s ago runs and 300 s ago
    // does not, unless forced. A future date counts as stale. A cleared date still does not let an
    // unforced second check run on the same scheduler.
    const Case cases[] = {
        {"never checked", QVariant(), false, false, true},
        {"checked a day ago", now.addSecs(-86400), false, false, true},
        {"checked minutes ago", now.addSecs(-300), false, false, false},
        {"forced after minutes", now.addSecs(-300), true, false, true},
        {"a date in the future is stale", now.addSecs(3600), false, false, true},
        {"second unforced check", QVariant(), false, true, false},
        {"second forced check", QVariant(), true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJUpdateScheduler fresh([](const QString &path) { return std::make_shared<QJFakeUpdater>(path); });
        if (c.alreadyRan) {
            fresh.checkSlices(true);
            clock->runMainQueue();
            // The install run empties the check queue, and one second of steps lets it finish
            // before the case's own check.
            fresh.installSlices(); // empties the check queue
            clock->advance(1);
        }
        // The stored date is set after any earlier run, so only this case's value decides.
        QJUserDefaults::standard().setObject(QJUpdateScheduler::lastCheckKey, c.lastCheck);
        fresh.checkSlices(c.force);
        clock->runMainQueue();
        EXPECT_EQ(fresh.slicesToBeChecked().size(), c.runs ? 1 : 0);
        if (c.runs) {
            // A run that goes ahead stores the current UTC time, here within five seconds.
            const QDateTime stored = QJUserDefaults::standard().objectForKey(QJUpdateScheduler::lastCheckKey).toDateTime();
            EXPECT_LE(qAbs(stored.secsTo(QDateTime::currentDateTimeUtc())), 5);
        }
    }
}

TEST(UpdateFeedAddress, TrimsQuotesAndAppendsTheAPIVersion)
{
    const struct
    {
        const char *feed;
        const char *expected;
    } cases[] = {
        {"https://a.example/f.xml", "https://a.example/f.xml?CairnAPIVersion=6"},
        {"\"https://a.example/f.xml\"", "https://a.example/f.xml?CairnAPIVersion=6"},
        {"'\"https://a.example/f.xml'\"", "https://a.example/f.xml?CairnAPIVersion=6"},
        {"https://a.example/f.xml?lang=en", "https://a.example/f.xml?lang=en&CairnAPIVersion=6"},
        {"https://a.example/f?\"x\"", "https://a.example/f?\"x&CairnAPIVersion=6"},
    };
    // Quotes are trimmed from the ends only, so the inner one in the last case stays. The version
    // goes on with "&" when a query exists and with "?" otherwise.
    for (const auto &c : cases)
        EXPECT_EQ(QJUpdateScheduler::feedAddressWithVersion(c.feed), c.expected) << c.feed;
}

TEST_F(UpdateSchedule, ABlockWithoutFeedLeavesInstallingClear)
{
    block("Beta", QString());
    const QString alpha = block("Alpha", "https://example.com/alpha.xml");
    // A block with no feed starts no install run and no timer.
    schedule->installSlice(QJSlicesController::itemForUid(QStringLiteral("org.example.beta")));
    EXPECT_FALSE(schedule->installing());
    EXPECT_EQ(clock->pendingTimerCount(), 0);

    // A single install spends its budget of one step, even with more queued.
    schedule->setSlicesToBeInstalled({"org.example.gone"});
    // The queued "gone" uid is not taken by this single install, and the installSlices call below
    // is ignored because a run is already going.
    schedule->installSlice(QJSlicesController::itemForUid(QStringLiteral("org.example.alpha")));
    EXPECT_TRUE(schedule->installing());
    schedule->installSlices(); // ignored while installing
    clock->advance(0.25);
    const auto updater = updaterOf(alpha);
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->calls, QStringList{"background"});
    // A report with no version and not installed ends the run after one more step, with "gone"
    // still queued.
    updater->report(QString(), false);
    clock->advance(0.25);
    EXPECT_FALSE(schedule->installing());
    EXPECT_EQ(schedule->slicesToBeInstalled(), QStringList{"org.example.gone"});

    // The queued uid that left the library is logged and skipped.
    lines.clear();
    // Now the run reaches "gone", which is not in the library; it logs the missing feed and moves
    // on, and the run ends.
    schedule->installSlices();
    clock->advance(1);
    EXPECT_EQ(lines, (QStringList{message("Installing cairn with ID: 'org.example.gone'"),
                                  message("No feed URL. Moving on.")}));
    EXPECT_FALSE(schedule->installing());
}

TEST_F(UpdateSchedule, ABusyUpdaterIsDroppedAfterTenWaits)
{
    const QString alpha = block("Alpha", "https://example.com/alpha.xml");
    schedule->checkSlices(true);
    clock->runMainQueue();
    clock->advance(0.25);
    ASSERT_TRUE(updaterOf(alpha));
    // The fake stays busy after its "information" call until it reports.
    ASSERT_TRUE(updaterOf(alpha)->busy);
    // The queue is empty: the step waits while the updater stays busy.
    schedule->setNeedsCheck();
    int steps = 0;
    while (clock->advance(0.25) > 0)
        ++steps;
    // Time check: one step before the loop, 11 firing steps in it, and a final advance that fires
    // none make 13 advances of 0.25 s.
    EXPECT_EQ(steps, 11); // ten waits, then the step that drops it
    EXPECT_EQ(clock->now(), 0.25 * 13);
}

TEST_F(UpdateSchedule, AnInstallRunCancelsTheCheckInFlight)
{
    const QString alpha = block("Alpha", "https://example.com/alpha.xml");
    block("Gamma", "https://example.com/gamma.xml");
    schedule->checkSlices(true);
    clock->runMainQueue();
    clock->advance(0.25);
    // The first step checked Gamma, the list's last, leaving Alpha queued.
    EXPECT_EQ(schedule->slicesToBeChecked(), QStringList{"org.example.alpha"});
    schedule->installSlice(QJSlicesController::itemForUid(QStringLiteral("org.example.alpha")));
    EXPECT_TRUE(schedule->slicesToBeChecked().isEmpty());
    // Gamma's is the only updater made so far, so it is the first value.
    const auto gammaUpdater = updaters.values().first();
    EXPECT_EQ(gammaUpdater->calls, (QStringList{"information", "cancel"}));
    clock->advance(0.25);
    EXPECT_EQ(updaterOf(alpha)->calls, QStringList{"background"});
}

TEST_F(UpdateSchedule, AMissingUpdaterIsLoggedAndSkipped)
{
    block("Alpha", "https://example.com/alpha.xml");
    refuseUpdaters = true;
    schedule->checkSlices(true);
    clock->runMainQueue();
    clock->advance(2);
    // This line is matched whole and carries no "+ " prefix.
    EXPECT_TRUE(lines.contains("CairnsUpdater: Something went wrong. CairnsUpdater returned a nil updater. "
                               "Moving to the next cairn."));
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST_F(UpdateSchedule, ThePluginIsCheckedOncePerProcess)
{
    schedule->updatePluginInBackground();
    schedule->updatePluginInBackground();
    // Each call logs a blank line, but only the first goes on to log the separator and the message
    // and to start a background update.
    EXPECT_EQ(lines, (QStringList{"\n", "\n", QJUpdateScheduler::separator(),
                                  message("Checking for Cairns Plugin update.")}));
    const auto plugin = std::dynamic_pointer_cast<QJFakeUpdater>(schedule->pluginUpdater());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->calls, QStringList{"background"});
    EXPECT_FALSE(schedule->relaunchPathForUpdate(plugin.get()).isEmpty());
    // An install of the plug-in changes nothing of the block queues.
    plugin->report("9", true);
    EXPECT_TRUE(schedule->slicesToBeInstalled().isEmpty());
}

} // namespace

namespace {

// The manual clock with background work on threads of its own: their start
// and join are visible to ThreadSanitizer, which a thread pool inside an
// uninstrumented Qt is not.
class ThreadedScheduler : public QJManualScheduler
{
public:
    // Each background task runs on its own thread, and join waits for all of them. A std::thread
    // still joinable when destroyed ends the program, so join must run before the scheduler goes.
    void runInBackground(Task task) override { m_threads.emplace_back(std::move(task)); }
    void join()
    {
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::vector<std::thread> m_threads;
};

// A background block check races installs and library reloads on the main
// thread. Also run under ThreadSanitizer (docs/updates.md).
TEST_F(UpdateSchedule, ABackgroundCheckRacesAnInstallAndAReload)
{
    for (int i = 0; i < 20; ++i)
        block(QStringLiteral("Block%1").arg(i), "https://example.com/feed.xml");
    // The shared scheduler is swapped for the threaded one and put back after the race scope, once
    // its threads are joined.
    const auto previous = QJScheduler::sharedPointer();
    const auto threaded = std::make_shared<ThreadedScheduler>();
    QJScheduler::setShared(threaded);
    {
        QJUpdateScheduler race([](const QString &path) { return std::make_shared<QJFakeUpdater>(path); });
        for (int round = 0; round < 20; ++round) {
            // Each round starts a background check, then installs one block, reloads both library
            // lists and reads the install list on this thread, then fires one step.
            race.checkSlicesInBackground();
            race.installSlice(QJSlicesController::itemForUid(QStringLiteral("org.example.block%1").arg(round)));
            QJSlice::reload();
            QJSlicesController::reload();
            QJCairnsKitPlugin::slicesToBeInstalled();
            threaded->advance(0.25);
        }
        // Joining first lets every result the threads posted be waiting when the main queue runs.
        threaded->join();
        threaded->runMainQueue();
    }
    QJScheduler::setShared(previous);
    // The race leaves the library whole: each block listed once, with its
    // feed, its bundle still on disk.
    const auto list = QJSlicesController::sharedLibController()->arrangedObjects();
    // Twenty blocks were written, so twenty entries means none was lost or listed twice.
    EXPECT_EQ(list.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const auto slice = QJSlicesController::itemForUid(QStringLiteral("org.example.block%1").arg(i));
        ASSERT_TRUE(slice) << i;
        EXPECT_EQ(slice->feedURL(), QStringLiteral("https://example.com/feed.xml")) << i;
        EXPECT_TRUE(QFileInfo(slice->path()).isDir()) << i;
    }
}

} // namespace
