#include "kit/update/QJUpdater.h"

#include "foundation/QJPropertyList.h"
#include "foundation/QJScheduler.h"
#include "foundation/QJStandardPaths.h"
#include "kit/update/QJPluginUpdater.h"
#include "kit/update/QJUpdateRun.h"
#include "kit/update/QJUpdaterDelegate.h"

#include <QHash>

#include <mutex>

namespace {

// Main thread only, like the updaters.
QHash<QString, std::shared_ptr<QJUpdater>> &updaters()
{
    static QHash<QString, std::shared_ptr<QJUpdater>> table;
    return table;
}

std::mutex faultLock;

QJUpdater::FaultHook &faultHook()
{
    static QJUpdater::FaultHook hook;
    return hook;
}

// Main thread only, like the updaters.
QJUpdater::ProgressSink &installedProgressSink()
{
    static QJUpdater::ProgressSink sink;
    return sink;
}

} // namespace

QJUpdater::QJUpdater(const QString &bundlePath, const QJUpdateSettings &settings)
    : m_bundlePath(bundlePath), m_settings(settings)
{
}

QJUpdater::~QJUpdater()
{
    *m_alive = false;
    if (m_run)
        m_run->cancel();
}

std::shared_ptr<QJUpdater> QJUpdater::updaterForBundle(const QString &bundlePath)
{
    if (bundlePath.isEmpty())
        return nullptr;
    auto &table = updaters();
    auto found = table.constFind(bundlePath);
    if (found != table.constEnd())
        return *found;
    std::shared_ptr<QJUpdater> updater;
    if (bundlePath == QJStandardPaths::frameworkFolder())
        updater = std::make_shared<QJPluginUpdater>(bundlePath, QJUpdateSettings::shared());
    else
        updater = std::make_shared<QJUpdater>(bundlePath, QJUpdateSettings::shared());
    table.insert(bundlePath, updater);
    return updater;
}

void QJUpdater::checkForUpdates()
{
    // No dialog without an editor: the information check stands in for it.
    start(Mode::Information);
}

void QJUpdater::checkForUpdatesInBackground()
{
    start(Mode::Install);
}

void QJUpdater::checkForUpdateInformation()
{
    start(Mode::Information);
}

bool QJUpdater::updateInProgress() const
{
    return m_run != nullptr;
}

void QJUpdater::cancel()
{
    if (!m_run)
        return;
    // A cancelled check delivers nothing more, and the updater is free at once.
    auto cancelled = std::move(m_run);
    cancelled->cancel();
    QJScheduler::shared().postToMainQueue([cancelled] {});
}

QJUpdater::Installed QJUpdater::installed() const
{
    const QVariantMap info = QJPropertyList::readFile(m_bundlePath + QStringLiteral("/Contents/Info.plist")).toMap();
    return {info.value(QStringLiteral("CFBundleIdentifier")).toString(),
            info.value(QStringLiteral("CFBundleVersion")).toString(),
            info.value(QStringLiteral("SUPublicEDKey")).toString()};
}

void QJUpdater::start(Mode mode)
{
    if (m_run) {
        // One updater serves one check at a time; the second request gets its
        // finish and nothing else.
        QJScheduler::shared().postToMainQueue([this, alive = m_alive] {
            if (*alive && m_delegate)
                m_delegate->updateDidFinish(this);
        });
        return;
    }
    m_run = std::make_shared<QJUpdateRun>(
        this, mode == Mode::Install ? QJUpdateRun::Mode::Install : QJUpdateRun::Mode::Information);
    // Never inside the starting call.
    QJScheduler::shared().postToMainQueue([run = std::weak_ptr<QJUpdateRun>(m_run)] {
        if (const auto alive = run.lock())
            alive->begin();
    });
}

void QJUpdater::runEnded(QJUpdateRun *run)
{
    if (m_run.get() != run)
        return;
    // The run may still be on the stack: it is released from the main queue.
    auto ended = std::move(m_run);
    QJScheduler::shared().postToMainQueue([ended] {});
}

void QJUpdater::setProgressSink(ProgressSink sink)
{
    installedProgressSink() = std::move(sink);
}

const QJUpdater::ProgressSink &QJUpdater::progressSink()
{
    return installedProgressSink();
}

void QJUpdater::setFaultHook(FaultHook hook)
{
    std::lock_guard lock(faultLock);
    faultHook() = std::move(hook);
}

bool QJUpdater::faultPoint(const char *point)
{
    FaultHook hook;
    {
        std::lock_guard lock(faultLock);
        hook = faultHook();
    }
    return hook && hook(point);
}
