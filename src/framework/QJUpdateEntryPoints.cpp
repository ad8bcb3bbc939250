#include "framework/QJUpdateEntryPoints.h"

#include "framework/QJEntryPointSupport.h"
#include "framework/QJEntryPoints.h"
#include "kit/QJSlice.h"
#include "kit/library/QJLibraryActions.h"
#include "kit/library/QJSlicesController.h"
#include "kit/update/QJUpdateLibraryActions.h"
#include "kit/update/QJUpdateScheduler.h"
#include "kit/update/QJUpdateSettings.h"
#include "kit/update/QJUpdater.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <functional>

namespace {

// Sets the session's settings and line sink, and puts the sink back after.
class UpdateSession
{
public:
    UpdateSession(int allowHttp, QJCairnsKitLineFunction line)
    {
        QJEntryPointSupport::finishLoading();
        QJUpdateSettings settings = QJUpdateSettings::shared();
        settings.allowPlainHttp = allowHttp != 0;
        QJUpdateSettings::setShared(settings);
        QJLibraryActions::setShared(std::make_shared<QJUpdateLibraryActions>());
        if (line)
            QJUpdateScheduler::setLineSink([line](const QString &text) { line(text.toUtf8().constData()); });
    }
    ~UpdateSession() { QJUpdateScheduler::setLineSink({}); }

    // Runs the event loop until `done` answers true.
    static void waitUntil(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(20);
        if (!done())
            loop.exec();
    }
};

void checkPlugin()
{
    const auto schedule = QJUpdateScheduler::shared();
    schedule->updatePluginInBackground();
    UpdateSession::waitUntil([&] {
        const auto updater = schedule->pluginUpdater();
        return !updater || !updater->updateInProgress();
    });
}

void checkBlocks()
{
    const auto schedule = QJUpdateScheduler::shared();
    schedule->checkSlices(true);
    UpdateSession::waitUntil([&] { return !schedule->checking(); });
}

} // namespace

QJ_EXPORT char *QJCairnsKitUpdateCheck(int plugin, int allowHttp, QJCairnsKitLineFunction line, char **error)
{
    if (error)
        *error = nullptr;
    UpdateSession session(allowHttp, line);
    if (plugin)
        checkPlugin();
    checkBlocks();
    QString report;
    QSet<QString> listed;
    for (const QString &uid : QJUpdateScheduler::shared()->slicesToBeInstalled()) {
        if (listed.contains(uid))
            continue;
        listed.insert(uid);
        const auto slice = QJSlicesController::itemForUid(uid);
        if (!slice)
            continue;
        const QString version = slice->version().isEmpty() ? QString() : slice->version() + QLatin1Char(' ');
        report += QStringLiteral("%1\t%2\t%3(%4)\n").arg(uid, slice->title(), version, slice->buildNumber());
    }
    return QJEntryPointSupport::copyText(report);
}

QJ_EXPORT int QJCairnsKitUpdateInstall(const char *const *uids, int count, int all, int plugin, int allowHttp,
                                       QJCairnsKitLineFunction line, char **error)
{
    if (error)
        *error = nullptr;
    UpdateSession session(allowHttp, line);
    const auto schedule = QJUpdateScheduler::shared();
    if (plugin)
        checkPlugin();
    QStringList wanted;
    for (int i = 0; i < count; ++i)
        wanted << QString::fromUtf8(uids[i]);
    QHash<QString, QString> buildBefore;
    for (const QString &uid : wanted) {
        const auto slice = QJSlicesController::itemForUid(uid);
        if (!slice) {
            QJEntryPointSupport::fail(error, QStringLiteral("no block with the uid '%1' in the library").arg(uid));
            return 2;
        }
        buildBefore.insert(uid, slice->buildNumber());
    }
    if (all) {
        checkBlocks();
        for (const QString &uid : schedule->slicesToBeInstalled()) {
            if (!buildBefore.contains(uid)) {
                const auto slice = QJSlicesController::itemForUid(uid);
                buildBefore.insert(uid, slice ? slice->buildNumber() : QString());
            }
        }
        schedule->installSlices();
        UpdateSession::waitUntil([&] { return !schedule->installing(); });
    }
    for (const QString &uid : wanted) {
        schedule->installSlice(QJSlicesController::itemForUid(uid));
        UpdateSession::waitUntil([&] { return !schedule->installing(); });
    }
    // The install's own reload is posted and may not have run yet: these
    // lookups read the bundles as they are now.
    QJSlice::reload();
    QJSlicesController::reload();
    int code = 0;
    for (auto it = buildBefore.cbegin(); it != buildBefore.cend(); ++it) {
        const auto slice = QJSlicesController::itemForUid(it.key());
        if (!slice || slice->buildNumber() == it.value())
            code = 3;
    }
    return code;
}
