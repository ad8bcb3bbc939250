#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <future>

// Starts a named installer program once per process: the one in the
// applications folder when it is there and safe to run, else the one a bundle
// carries as a resource. The lookup and launch run in the background. A safe
// program is an executable regular file that only its owner (the user or
// root) may write; it is started directly with no arguments, never through a
// shell.
class QJInstallLauncher
{
public:
    // `applicationsFolder` null: the host program's libexec folder.
    explicit QJInstallLauncher(const QString &applicationsFolder = QString());

    // The process's launcher: its first call starts the work, later calls do
    // nothing, whatever the first one found.
    static QJInstallLauncher &shared();
    static void launchInstaller(const QString &name, const QString &bundlePath);

    // The same on this launcher; answers the background task's end, or an
    // invalid future when it did nothing.
    std::shared_future<void> launch(const QString &name, const QString &bundlePath);

    // The installer's address in the applications folder; none for a name that
    // is not one plain path component.
    QUrl urlForApplicationsInstaller(const QString &name) const;
    // The bundle's resource of that name when it exists; else none.
    static QUrl urlForLocalInstaller(const QString &bundlePath, const QString &name);

private:
    void findAndLaunch(const QString &name, const QString &bundlePath) const;

    const QString m_applicationsFolder;
    std::atomic<bool> m_started{false};
};
