#include "QJSampleDocument.h"
#include "QJTopLevelWindows.h"
#include "support/QJPixelColour.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct QuietCase {
    const char *name;
    QStringList options;
    // A line the run writes on stderr; none: stderr stays empty.
    const char *expectedLine;
};

// `cairns edit` opens the sample site, shows its first page for a while and is
// closed as a window manager closes a window. Its stderr holds only what it
// was asked to show: the framework's log lines and the web engine's own
// reports wait for --verbose.
TEST(QJEditProgramDisplayTest, StderrStaysQuietUnlessVerbose)
{
    QTemporaryDir folder;
    const QString path = sampleDocument(folder);
    // Qt warns on stderr when its runtime folder is not set: a desktop session sets it.
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QJTopLevelWindows windows;
    ASSERT_TRUE(windows.isConnected());

    const QuietCase cases[] = {
        {"quiet", {}, nullptr},
        {"verbose", {QStringLiteral("--verbose")}, "Updating the Cairns Library"},
    };
    for (const QuietCase &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess cairns;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        cairns.setProcessEnvironment(environment);
        cairns.start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), QStringList{QStringLiteral("edit"), path} + c.options);
        ASSERT_TRUE(cairns.waitForStarted());
        const QString title = QStringLiteral("sample - Cairns");
        QTest::qWaitFor([&] { return windows.find(title) != XCB_WINDOW_NONE || cairns.state() != QProcess::Running; },
                        60000);
        ASSERT_NE(windows.find(title), XCB_WINDOW_NONE) << cairns.readAllStandardError().toStdString();
        // The web engine starts with the first page's view and reports as it
        // renders: wait until the page shows, its first panel's blue on the
        // screen.
        const auto showsThePage = [&] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(windows.find(title)).toImage();
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (isColour(shot.pixel(x, y), QColor(0x33, 0x66, 0xCC)))
                        return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(showsThePage, 30000));
        // Found again for each request: adding the web view makes the native
        // window anew (for its GL surface), later on a slow machine, and a
        // request to the first one is lost.
        for (int requests = 0; requests < 12 && cairns.state() == QProcess::Running; ++requests) {
            windows.requestClose(windows.find(title));
            cairns.waitForFinished(5000);
        }
        ASSERT_EQ(cairns.state(), QProcess::NotRunning) << windows.titles().join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(cairns.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cairns.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(cairns.readAllStandardError());
        if (c.expectedLine)
            EXPECT_TRUE(err.contains(QLatin1String(c.expectedLine))) << err.toStdString();
        else
            EXPECT_EQ(err.toStdString(), "");
    }
}

} // namespace
