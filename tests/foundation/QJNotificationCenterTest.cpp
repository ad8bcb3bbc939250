/*
 * Tests QJNotificationCenter: observers filtered by name and sender, tokens that keep an observer
 * only while they last, changes to the observer list during a post, reentrant posting, and posts
 * from other threads delivered through the main queue. The fixture records each delivery as
 * "label:name" so order can be checked. Cross-thread cases install a manual scheduler and run its
 * main queue to deliver.
 */
#include "foundation/QJManualScheduler.h"
#include "foundation/QJNotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>

#include <optional>
#include <thread>
#include <vector>

namespace {

class QJNotificationCenterTest : public testing::Test
{
protected:
    QJNotificationCenter center;
    QStringList received;

    // An empty name or null object matches any name or any sender.
    QJNotificationCenter::Token observe(const QString &name, const void *object, const QString &label)
    {
        return center.addObserver(name, object, [this, label](const QJNotification &n) {
            received << label + QLatin1Char(':') + n.name;
        });
    }
};

TEST_F(QJNotificationCenterTest, ObserversAreFilteredByNameAndSender)
{
    // Only the addresses matter: they are the sender identities, and the values are never read.
    const int store = 0, otherStore = 0;
    auto byName = observe("QJGlobalPropertyChanged", nullptr, "byName");
    auto byNameAndSender = observe("QJGlobalPropertyChanged", &store, "byNameAndSender");
    auto bySender = observe(QString(), &store, "bySender");
    auto everything = observe(QString(), nullptr, "everything");

    struct Case
    {
        QString name;
        const void *sender;
        QStringList expected;
    };
    // Expected lists follow registration order; a post with another sender or none reaches only
    // the observers without a sender filter.
    const Case cases[] = {
        {"QJGlobalPropertyChanged", &store,
         {"byName:QJGlobalPropertyChanged", "byNameAndSender:QJGlobalPropertyChanged",
          "bySender:QJGlobalPropertyChanged", "everything:QJGlobalPropertyChanged"}},
        {"QJGlobalPropertyChanged", &otherStore,
         {"byName:QJGlobalPropertyChanged", "everything:QJGlobalPropertyChanged"}},
        {"QJGlobalPropertyChanged", nullptr,
         {"byName:QJGlobalPropertyChanged", "everything:QJGlobalPropertyChanged"}},
        {"QJGlobalContentChanged", &store, {"bySender:QJGlobalContentChanged", "everything:QJGlobalContentChanged"}},
    };
    for (const Case &c : cases) {
        received.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(received, c.expected) << c.name.toStdString();
    }
}

TEST_F(QJNotificationCenterTest, UserInfoAndSenderReachTheObserver)
{
    const int store = 0;
    std::optional<QJNotification> seen;
    auto token = center.addObserver("QJGlobalContentChanged", nullptr, [&](const QJNotification &n) { seen = n; });
    center.post("QJGlobalContentChanged", &store, {{"gid", "g1"}, {"property", "content"}});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->object, &store);
    EXPECT_EQ(seen->userInfo.value("gid").toString(), "g1");
    EXPECT_EQ(seen->userInfo.value("property").toString(), "content");
}

TEST_F(QJNotificationCenterTest, AnObserverLastsAsLongAsItsToken)
{
    // Held in an optional so it can be destroyed early with reset.
    std::optional<QJNotificationCenter::Token> scoped = observe("n", nullptr, "scoped");
    auto reset = observe("n", nullptr, "reset");
    auto moved = observe("n", nullptr, "moved");
    // Moving hands over the observer and leaves the source inactive.
    QJNotificationCenter::Token movedTo = std::move(moved);
    EXPECT_FALSE(moved.isActive());
    EXPECT_TRUE(movedTo.isActive());

    center.post("n");
    EXPECT_EQ(received, QStringList({"scoped:n", "reset:n", "moved:n"}));

    received.clear();
    scoped.reset();
    reset.reset();
    EXPECT_FALSE(reset.isActive());
    center.post("n");
    EXPECT_EQ(received, QStringList({"moved:n"}));

    received.clear();
    // Move-assigning a new token ends the observer it held before.
    movedTo = observe("n", nullptr, "replacement"); // assigning drops the earlier observer
    center.post("n");
    EXPECT_EQ(received, QStringList({"replacement:n"}));
}

TEST_F(QJNotificationCenterTest, ObserversRemovedOrAddedMidPost)
{
    QJNotificationCenter::Token second;
    QJNotificationCenter::Token added;
    // Adds "added" once, guarded by isActive, so the second post does not add another.
    auto first = center.addObserver("n", nullptr, [&](const QJNotification &) {
        received << "first";
        second.reset(); // removed mid-post: not called afterwards
        if (!added.isActive())
            added = observe("n", nullptr, "added"); // added mid-post: not called for this post
    });
    second = observe("n", nullptr, "second");
    QJNotificationCenter::Token third;
    third = center.addObserver("n", nullptr, [&](const QJNotification &) {
        received << "third";
        // An observer that ends its own token while running is called for this post only.
        third.reset(); // removes itself while running
    });

    center.post("n");
    EXPECT_EQ(received, QStringList({"first", "third"}));
    received.clear();
    center.post("n");
    // On the second post second and third are gone, and the observer added during the first post
    // now receives.
    EXPECT_EQ(received, QStringList({"first", "added:n"}));
}

// Removing most observers compacts the list: the rest keep their order and
// can still be removed, and newer observers still come last.
TEST_F(QJNotificationCenterTest, ManyRemovalsKeepTheOthersInOrder)
{
    std::vector<QJNotificationCenter::Token> tokens;
    for (int i = 0; i < 12; ++i)
        tokens.push_back(observe("n", nullptr, QString::number(i)));
    // Leaves 3, 7 and 11, and later is added after the removals.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        tokens[size_t(i)].reset();
    auto later = observe("n", nullptr, "later");
    center.post("n");
    EXPECT_EQ(received, QStringList({"3:n", "7:n", "11:n", "later:n"}));

    received.clear();
    tokens[7].reset();
    tokens[7].reset(); // a second reset finds nothing to remove
    center.post("n");
    EXPECT_EQ(received, QStringList({"3:n", "11:n", "later:n"}));
}

TEST_F(QJNotificationCenterTest, PostingIsReentrant)
{
    // An inner post is delivered in full inside the outer observer before it continues.
    auto outer = center.addObserver("outer", nullptr, [&](const QJNotification &) {
        received << "outer begins";
        center.post("inner");
        received << "outer ends";
    });
    auto inner = observe("inner", nullptr, "inner");
    auto both = observe(QString(), nullptr, "any");
    center.post("outer");
    // The wildcard sees "inner" first because it receives "outer" only after the outer observer
    // returns.
    EXPECT_EQ(received, QStringList({"outer begins", "inner:inner", "any:inner", "outer ends", "any:outer"}));
}

TEST_F(QJNotificationCenterTest, APostFromAnotherThreadIsDeliveredOnTheMainThread)
{
    QJManualSchedulerScope scheduler;
    QThread *deliveredOn = nullptr;
    auto token = center.addObserver("fromWorker", nullptr, [&](const QJNotification &) {
        deliveredOn = QThread::currentThread();
    });
    // Joined before checking, so the post has happened; its delivery waits on the main queue.
    std::thread worker([&] { center.post("fromWorker"); });
    worker.join();
    EXPECT_EQ(deliveredOn, nullptr) << "waits for the main queue";
    // The queued post counts as one main-queue task, run on the calling thread.
    EXPECT_EQ(scheduler->runMainQueue(), 1);
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(QJNotificationCenterLifetime, TokensAndQueuedPostsMayOutliveTheirCenter)
{
    QJManualSchedulerScope scheduler;
    QJNotificationCenter::Token token;
    {
        QJNotificationCenter center;
        // The token is assigned out of the block, so it outlives the center.
        token = center.addObserver("n", nullptr, [](const QJNotification &) {});
        // A post from a worker thread is queued on the main queue and not yet delivered when the
        // center is destroyed.
        std::thread worker([&] { center.post("n"); });
        worker.join();
    }
    token.reset();
    // The queued post still runs as one task after both the center and the observer are gone.
    EXPECT_EQ(scheduler->runMainQueue(), 1);
}

} // namespace
