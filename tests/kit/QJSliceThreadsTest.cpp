/*
 * Checks that concurrent first calls to QJSlice::sliceWithPath for one bundle path yield one
 * shared object. Each of twenty rounds empties the slice cache with reload, then releases eight
 * threads together through a latch. Each thread reads the html and image caches of the slice it
 * got. Afterwards every pointer must equal the first and every html read must be the template
 * file's text. The install-queue reader is reset to null at the end so later tests see no queue.
 */
#include "QJTestBundle.h"

#include "kit/update/QJInstallQueue.h"
#include "kit/QJSlice.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

// Threads racing on one path, with a non-empty install queue so that creation
// reads the definition, all get one object; its lazy caches fill once.
TEST(QJSliceThreads, RacingCallersGetOneObjectPerPath)
{
    QJTestBundle bundles;
    const QString path = bundles.write(
        QStringLiteral("raced"),
        {{"CFBundleIdentifier", "org.example.raced"},
         {"templates", QVariantList{QVariantMap{{"type", "html"}, {"fileName", "a.html"}}}}},
        {{"a.html", "<a>"}});
    QJInstallQueue::setReader(
        [] { return QStringList{QStringLiteral("org.example.other"), QStringLiteral("org.example.raced")}; });
    for (int round = 0; round < 20; ++round) {
        QJSlice::reload();
        constexpr int threadCount = 8;
        std::latch start(threadCount);
        // One slot per thread, so the threads write without sharing a slot.
        std::vector<std::shared_ptr<QJSlice>> got(threadCount);
        std::vector<QString> html(threadCount);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                got[i] = QJSlice::sliceWithPath(path);
                html[i] = got[i]->htmlEach();
                got[i]->imagePath58();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int i = 0; i < threadCount; ++i) {
            EXPECT_EQ(got[i], got[0]);
            EXPECT_EQ(html[i], QStringLiteral("<a>"));
        }
        // With the reader listing this bundle's identifier, the shared slice is expected to need
        // an update.
        EXPECT_TRUE(got[0]->needsUpdate());
    }
    QJInstallQueue::setReader(nullptr);
}

} // namespace
