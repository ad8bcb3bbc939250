/*
 * Checks the developer tools of QJCairnsKitPlugin against fake views. Log lines are buffered until
 * the log view loads, and the log is trimmed once it passes its limit without splitting a
 * surrogate pair. The tests also cover dumps, reload and open-window calls, broadcast log lines,
 * and the rule that only web help addresses are opened. Each fixture test gets a fresh page inside
 * a fake-views scope.
 */
#include "page/QJCairnsKitPlugin.h"

#include "QJFakePageViews.h"

#include "foundation/QJLog.h"
#include "kit/QJURLOpener.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class DevTools : public testing::Test
{
protected:
    // The fake views recorded for this fixture's page.
    FakeViews &views() { return fakes.of(*page); }

    // Declared before page, so the scope is constructed first and destroyed last.
    FakePageViewsScope fakes;
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::make();
};

TEST_F(DevTools, LinesBeforeTheLogViewGatherAndTheNextLineAppendsThemWithABlankLine)
{
    // A null line with no view loaded leaves the buffer null. An empty line adds a blank line.
    page->doDevLog(QString());
    EXPECT_TRUE(page->debugLogBuffer().isNull());
    page->doDevLog(QStringLiteral("one"));
    page->doDevLog(QStringLiteral(""));
    page->doDevLog(QStringLiteral("two"));
    EXPECT_EQ(page->debugLogBuffer(), QStringLiteral("one\n\ntwo\n"));

    views().loadNib();
    // Once the view is loaded, a null line still changes nothing.
    page->doDevLog(QString());
    EXPECT_EQ(views().log.value, QString());
    // The buffered text, a blank line and the new line are appended together, and the buffer is
    // then cleared.
    page->doDevLog(QStringLiteral("three"));
    EXPECT_EQ(views().log.value, QStringLiteral("one\n\ntwo\n\nthree\n"));
    EXPECT_TRUE(page->debugLogBuffer().isNull());
    page->doDevLog(QStringLiteral("four"));
    EXPECT_EQ(views().log.value, QStringLiteral("one\n\ntwo\n\nthree\nfour\n"));
    // Each append scrolls once: one for "three" and one for "four".
    EXPECT_EQ(views().log.scrolls, 2);

    page->doDevLogClear();
    EXPECT_EQ(views().log.value, QString());
}

TEST_F(DevTools, TheLogKeepsItsLastPartOnceItPassesTheLimit)
{
    views().loadNib();
    // 99,999 characters and a line break: exactly at the limit, kept whole.
    page->doDevLog(QString(QJCairnsKitPlugin::maxDevLogLength - 1, QLatin1Char('a')));
    EXPECT_EQ(views().log.value.size(), QJCairnsKitPlugin::maxDevLogLength);
    // One more line passes the limit, so only the last keptDevLogLength characters remain.
    page->doDevLog(QStringLiteral("b"));
    EXPECT_EQ(views().log.value.size(), QJCairnsKitPlugin::keptDevLogLength);
    EXPECT_TRUE(views().log.value.endsWith(QStringLiteral("a\nb\n")));
}

TEST(QJCairnsKitPluginDevLog, TheCutNeverSplitsASurrogatePair)
{
    const QString smile = QStringLiteral("😀");
    struct Case
    {
        const char *name;
        QString log;
        QString kept;
    };
    // With a limit of 6 and 4 kept, "abcdefg" keeps "defg". In "ab" + pair + "xyz", the fourth
    // unit from the end is a low half, so the cut moves forward to "xyz". A lone low half has no
    // high half before it and is kept.
    const Case cases[] = {
        {"at the limit", QStringLiteral("abcdef"), QStringLiteral("abcdef")},
        {"over the limit", QStringLiteral("abcdefg"), QStringLiteral("defg")},
        // The fourth unit from the end is the low half of a pair: both halves go.
        {"inside a pair", QStringLiteral("ab") + smile + QStringLiteral("xyz"), QStringLiteral("xyz")},
        {"before a pair", QStringLiteral("abc") + smile + QStringLiteral("xy"), smile + QStringLiteral("xy")},
        {"a lone low half", QStringLiteral("abc") + smile.at(1) + QStringLiteral("xyz"), smile.at(1) + QStringLiteral("xyz")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QJCairnsKitPlugin::cutDevLog(c.log, 6, 4), c.kept) << c.name;
}

TEST_F(DevTools, DumpsShowTheirSourcesAndTheReloadNeedsAPageEditor)
{
    // Dumping before the view is loaded must do nothing.
    page->doDebugDumpPreview();
    views().loadNib();
    page->doDebugDumpPreview();
    EXPECT_EQ(views().dump.value, QStringLiteral("<html>preview</html>"));
    page->doDebugDumpPlist();
    EXPECT_EQ(views().dump.value, QStringLiteral("<plist/>"));

    // Without a node controller, reload makes no call.
    page->doDevReloadLibrary();
    EXPECT_TRUE(views().calls.isEmpty());
    auto editor = std::make_shared<EmptyEditor>();
    page->setNodeController(editor);
    page->doDevReloadLibrary();
    page->doOpenDevWindow();
    EXPECT_EQ(views().calls, (QStringList{"reload", "open"}));
}

TEST_F(DevTools, TheUpdateLinesOfAllPagesReachEachRegisteredPage)
{
    auto other = QJCairnsKitPlugin::make();
    // The static call reaches every page made so far, including those made in this fixture.
    QJCairnsKitPlugin::doDevLogOfAllPages(QStringLiteral("+ CairnsUpdater: No update needed."));
    EXPECT_EQ(page->debugLogBuffer(), QStringLiteral("+ CairnsUpdater: No update needed.\n"));
    EXPECT_EQ(other->debugLogBuffer(), page->debugLogBuffer());
}

class RecordingOpener : public QJURLOpener
{
public:
    bool openURL(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

TEST(QJCairnsKitPluginHelp, OnlyWebAddressesAreOpened)
{
    auto opener = std::make_shared<RecordingOpener>();
    // Replaces the shared opener with a recorder, which is reset to null at the end of the test.
    QJURLOpener::setShared(opener);
    QJLogCapture capture;
    EXPECT_FALSE(QJCairnsKitPlugin::openHelpAddress(QString()));
    EXPECT_TRUE(capture.contains(QStringLiteral("doHelp: no help address")));
    // These are a local file, a script, another scheme and a relative name.
    const QStringList refused{"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/faq", "faq.html"};
    for (const QString &address : refused)
        EXPECT_FALSE(QJCairnsKitPlugin::openHelpAddress(address)) << address.toStdString();
    EXPECT_TRUE(QJCairnsKitPlugin::openHelpAddress(QStringLiteral("https://example.org/faq")));
    // The scheme matches case-insensitively, and the opened address is recorded with a lowercase
    // scheme.
    EXPECT_TRUE(QJCairnsKitPlugin::openHelpAddress(QStringLiteral("HTTP://example.org/faq")));
    EXPECT_EQ(opener->opened, (QStringList{"https://example.org/faq", "http://example.org/faq"}));
    // The shipped build names no help address.
    EXPECT_TRUE(QJCairnsKitPlugin::helpURLString().isEmpty());
    QJURLOpener::setShared(nullptr);
}

} // namespace
