/*
 * Finds and starts a named installer program once per launcher. `launch` sets a started flag
 * atomically and hands the search to the background scheduler. The search prefers the installer in
 * the applications folder and falls back to the bundle's resource of the same name. A candidate
 * runs only when `isSafeProgram` accepts it: a local, executable regular file owned by the user or
 * root with no group or other write bit. Every step that finds nothing writes a log line.
 */
#include "kit/QJInstallLauncher.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJSafeName.h"
#include "foundation/QJScheduler.h"
#include "kit/QJBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace {

QString defaultApplicationsFolder()
{
    const QString program = QCoreApplication::applicationDirPath();
    if (program.isEmpty())
        return QString();
    // Example: a program in "/opt/app/bin" gives "/opt/app/libexec". `cleanPath` resolves the
    // "..".
    return QDir::cleanPath(program + QStringLiteral("/../libexec"));
}

// An executable regular file that no one but its owner, the user or root, may
// write: anyone else could put their own program in its place.
bool isSafeProgram(const QUrl &url)
{
    // An empty URL is not a local file, so a lookup that found nothing is never started.
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    const uint owner = file.ownerId();
    const QFileDevice::Permissions permissions = file.permissions();
    // Both the owner and the permission bits come from the file as it stands at this check. The
    // owner must be the real user id or root.
    return file.isFile() && file.isExecutable() && (owner == getuid() || owner == 0)
           && !(permissions & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

void start(const QUrl &url)
{
    QProcess process;
    // The program gets no arguments, and standard input comes from the null device. The process is
    // detached, so its exit is never awaited.
    process.setProgram(url.toLocalFile());
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached())
        QJLog::line(QStringLiteral("Error launching installer: %1").arg(process.errorString()));
}

} // namespace

QJInstallLauncher::QJInstallLauncher(const QString &applicationsFolder)
    : m_applicationsFolder(applicationsFolder.isNull() ? defaultApplicationsFolder() : applicationsFolder)
{
}

QJInstallLauncher &QJInstallLauncher::shared()
{
    // A function-local static, built once with the default folder. It lives until exit, which also
    // keeps the `this` captured by its background task valid.
    static QJInstallLauncher launcher;
    return launcher;
}

void QJInstallLauncher::launchInstaller(const QString &name, const QString &bundlePath)
{
    shared().launch(name, bundlePath);
}

std::shared_future<void> QJInstallLauncher::launch(const QString &name, const QString &bundlePath)
{
    // Set before the work starts, whatever it finds.
    if (m_started.exchange(true))
        return {};
    auto finished = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = finished->get_future().share();
    // The task captures `this`, so a launcher made by the caller must outlive the task. The
    // returned future lets the caller wait for that.
    QJScheduler::shared().runInBackground([this, name, bundlePath, finished] {
        findAndLaunch(name, bundlePath);
        // The promise is fulfilled after the search and the start attempt. The future does not
        // wait for the installer itself to finish.
        finished->set_value();
    });
    return future;
}

QUrl QJInstallLauncher::urlForApplicationsInstaller(const QString &name) const
{
    // A name with path separators or other parts that `isPlainFileName` rejects gives an empty
    // URL, never a path outside the folder.
    if (!QJSafeName::isPlainFileName(name))
        return QUrl();
    return QUrl::fromLocalFile(NSString::stringByAppendingPathComponent(m_applicationsFolder, name));
}

QUrl QJInstallLauncher::urlForLocalInstaller(const QString &bundlePath, const QString &name)
{
    const auto bundle = QJBundle::bundleWithPath(bundlePath);
    if (!bundle || !QJSafeName::isPlainFileName(name))
        return QUrl();
    // The name is split at its extension for the bundle lookup. Example: "setup.sh" asks for
    // resource "setup" of type "sh".
    const QString file =
        bundle->pathForResource(NSString::stringByDeletingPathExtension(name), NSString::pathExtension(name));
    return file.isNull() ? QUrl() : QUrl::fromLocalFile(file);
}

void QJInstallLauncher::findAndLaunch(const QString &name, const QString &bundlePath) const
{
    // The name is checked here as well, so nothing is looked up or logged as a lookup failure for
    // a refused name.
    if (!QJSafeName::isPlainFileName(name)) {
        QJLog::log("launchInstaller", QStringLiteral("refused installer name \"%1\"").arg(name));
        return;
    }
    if (m_applicationsFolder.isEmpty())
        QJLog::line(QStringLiteral("Could not locate the system applications folder"));
    // With no folder the applications lookup is skipped and only the missing folder is logged.
    // Otherwise an empty URL logs that the lookup failed.
    const QUrl installed = m_applicationsFolder.isEmpty() ? QUrl() : urlForApplicationsInstaller(name);
    if (installed.isEmpty() && !m_applicationsFolder.isEmpty())
        QJLog::line(QStringLiteral("Failed to get URL to applications installer."));
    // The applications-folder installer wins whenever it passes the check. The bundle is consulted
    // only when it is absent or fails.
    if (isSafeProgram(installed)) {
        start(installed);
        return;
    }
    const QUrl local = urlForLocalInstaller(bundlePath, name);
    if (local.isEmpty())
        QJLog::line(QStringLiteral("Failed to get URL to local installer."));
    // The bundle's file must pass the same check. If it does not, neither candidate is started.
    if (!isSafeProgram(local)) {
        QJLog::line(QStringLiteral("Could not locate an installer either in the Applications folder or locally"));
        return;
    }
    start(local);
}
