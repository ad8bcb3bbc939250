#pragma once

#include "kit/update/QJUpdateItem.h"
#include "kit/update/QJUpdateSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QJUpdaterDelegate;
class QJUpdateRun;

// The update service for one bundle: reads the bundle's feed, picks the
// highest item above the installed build and, when asked to, downloads the
// package, verifies its signature with the key the installed bundle declares,
// unpacks it beside the bundle and swaps it in. One updater per bundle path,
// made and used on the main thread. Callbacks follow QJUpdaterDelegate's
// contract; a cancelled check delivers nothing more.
class QJUpdater
{
public:
    // The installed bundle as the service reads it.
    struct Installed
    {
        QString identifier;
        QString build;
        QString publicKey;
    };

    QJUpdater(const QString &bundlePath, const QJUpdateSettings &settings);
    virtual ~QJUpdater();
    QJUpdater(const QJUpdater &) = delete;
    QJUpdater &operator=(const QJUpdater &) = delete;

    // The one updater of a bundle path, with the shared settings (the plug-in
    // bundle's is a QJPluginUpdater); none for an empty path.
    static std::shared_ptr<QJUpdater> updaterForBundle(const QString &bundlePath);

    QString bundlePath() const { return m_bundlePath; }
    const QJUpdateSettings &settings() const { return m_settings; }
    QJUpdaterDelegate *delegate() const { return m_delegate; }
    void setDelegate(QJUpdaterDelegate *delegate) { m_delegate = delegate; }

    // With a user interface; without one it is the information check.
    virtual void checkForUpdates();
    // Feed, download, verify, unpack and install.
    virtual void checkForUpdatesInBackground();
    // Feed, then found or nothing.
    virtual void checkForUpdateInformation();
    virtual bool updateInProgress() const;
    virtual void cancel();

    // The identifier, build and key of the installed bundle (Contents/Info.plist).
    virtual Installed installed() const;

    // How the last check ended, for a program that reports it: the item found
    // above the installed build, if any, and why the check or install stopped
    // short, in a person's words ("the feed <address>: answered 404"); empty
    // when it did not, or was cancelled.
    struct Outcome
    {
        std::optional<QJUpdateItem> found;
        QString problem;
    };
    Outcome lastOutcome() const { return m_outcome; }

    // Told of a package download's progress (the bundle, the bytes kept so far
    // and the announced length, -1 when none) as it arrives, on the main
    // thread; an empty function removes it.
    using ProgressSink = std::function<void(const QString &bundlePath, qint64 received, qint64 total)>;
    static void setProgressSink(ProgressSink sink);
    static const ProgressSink &progressSink();

    // Called at each fault point with its name; answering true fails the
    // update there. A test hook, none in production. The points: after the
    // download, after the signature check, after each unpacked entry, after
    // staging, between the fallback's two renames and before clean-up.
    using FaultHook = std::function<bool(const char *point)>;
    static void setFaultHook(FaultHook hook);
    static bool faultPoint(const char *point);

protected:
    enum class Mode { Information, Install };
    void start(Mode mode);

private:
    friend class QJUpdateRun;
    void runEnded(QJUpdateRun *run);

    QString m_bundlePath;
    QJUpdateSettings m_settings;
    QJUpdaterDelegate *m_delegate = nullptr;
    Outcome m_outcome;
    std::shared_ptr<QJUpdateRun> m_run;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
