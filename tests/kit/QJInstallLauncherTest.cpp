/*
 * Tests QJInstallLauncher, which looks up an installer by name, first in the applications folder
 * it was built with and then in the bundle's Contents/Resources, and runs it. Each installer here
 * is a shell script that writes a marker file. appears polls for that marker for up to five
 * seconds because the script runs in another process. The fixture gives each test its own
 * temporary folder. A launcher launches at most once, so later calls return a result whose valid()
 * is false.
 */
#include "kit/QJInstallLauncher.h"

#include "foundation/QJLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A shell script that writes a marker file when it runs.
QString writeInstaller(const QString &path, const QString &marker, QFileDevice::Permissions permissions)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The marker path is single-quoted so that a space in the temporary path stays one argument to
    // echo.
    file.write(QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(marker).toUtf8());
    file.close();
    file.setPermissions(permissions);
    return path;
}

bool appears(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path) && timer.elapsed() < 5000)
        QThread::msleep(10);
    return QFileInfo::exists(path);
}

// Qt has both Owner and User flags for read, write and execute, and both sets are given here. No
// group or other bits are set.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ExeUser;

class InstallLauncher : public testing::Test
{
protected:
    QTemporaryDir m_folder;
    QString applications() const { return m_folder.path() + "/libexec"; }
    QString bundle() const { return m_folder.path() + "/Block.cairn"; }
    QString marker() const { return m_folder.path() + "/ran"; }
};

TEST_F(InstallLauncher, RunsTheApplicationsInstallerOncePerLauncher)
{
    writeInstaller(applications() + "/install.sh", marker(), ownerOnly);
    QJInstallLauncher launcher(applications());
    auto first = launcher.launch("install.sh", bundle());
    ASSERT_TRUE(first.valid());
    first.wait();
    EXPECT_TRUE(appears(marker()));
    QFile::remove(marker());
    EXPECT_FALSE(launcher.launch("install.sh", bundle()).valid()) << "a second call does nothing";
}

TEST_F(InstallLauncher, FallsBackToTheBundlesOwnInstaller)
{
    // Anyone may write the one in the applications folder: it is not run.
    const QString otherMarker = m_folder.path() + "/unsafe-ran";
    writeInstaller(applications() + "/install.sh", otherMarker, ownerOnly | QFileDevice::WriteOther);
    // The same script name is placed inside the bundle, writing the marker the test waits for.
    writeInstaller(bundle() + "/Contents/Resources/install.sh", marker(), ownerOnly);
    QJLogCapture log;
    QJInstallLauncher launcher(applications());
    launcher.launch("install.sh", bundle()).wait();
    EXPECT_TRUE(appears(marker()));
    EXPECT_FALSE(QFileInfo::exists(otherMarker));
}

TEST_F(InstallLauncher, RefusesNamesAndUnsafeFilesAndDoesNothingMore)
{
    // escape.sh sits one level above the applications folder, so "../escape.sh" would reach it if
    // names containing folders were accepted.
    writeInstaller(m_folder.path() + "/escape.sh", marker(), ownerOnly);
    struct Case
    {
        QString name;
        const char *line;
    };
    const Case cases[] = {
        {"../escape.sh", "refused installer name"},
        {"sub/escape.sh", "refused installer name"},
        {"", "refused installer name"},
        {"missing.sh", "Could not locate an installer either in the Applications folder or locally"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QJLogCapture log;
        QJInstallLauncher launcher(applications());
        launcher.launch(c.name, bundle()).wait();
        EXPECT_TRUE(log.contains(c.line));
        // Even after a refused or missing name, a second launch gives an invalid result, so the
        // refusal uses up the launcher's one launch.
        EXPECT_FALSE(launcher.launch("escape.sh", bundle()).valid());
    }
    // A folder of that name is no program.
    QDir().mkpath(applications() + "/folder.app");
    QJLogCapture log;
    QJInstallLauncher launcher(applications());
    // A folder found under the installer's name is not run, and the launcher logs that it found no
    // local installer.
    launcher.launch("folder.app", bundle()).wait();
    EXPECT_TRUE(log.contains("Failed to get URL to local installer."));
    EXPECT_FALSE(QFileInfo::exists(marker()));
}

} // namespace
