/*
 * Exported C functions the loader resolves by name: the interface digest, the bundle's identity
 * strings, the two block reports, the release of answered texts and the end of network work. Each
 * except the interface version and the network end calls finishLoading first, so whichever of them
 * the loader calls first seals the archive's allow-list. The reports come back as malloc'd UTF-8
 * copies, or as null with *error set; *error is cleared first, so it stays null on success.
 */
#include "framework/QJEntryPoints.h"

#include "QJBundleInfo.h"
#include "QJInterfaceVersion.h"
#include "foundation/QJNetwork.h"
#include "foundation/QJScheduler.h"
#include "framework/QJEntryPointSupport.h"
#include "kit/QJBlockReport.h"
#include "nodes/QJNodeReport.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cstdlib>

// Asked before anything else, so it prepares nothing.
QJ_EXPORT const char *QJCairnsKitInterfaceVersion()
{
    return QJInterfaceVersion::digest;
}

QJ_EXPORT const char *QJCairnsKitBundleIdentifier()
{
    QJEntryPointSupport::finishLoading();
    return QJBundleInfo::identifier;
}

QJ_EXPORT const char *QJCairnsKitVersion()
{
    QJEntryPointSupport::finishLoading();
    return QJBundleInfo::version;
}

QJ_EXPORT const char *QJCairnsKitBuild()
{
    QJEntryPointSupport::finishLoading();
    return QJBundleInfo::build;
}

QJ_EXPORT char *QJCairnsKitDescribeBlock(const char *path, int withTemplates, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!path)
        return QJEntryPointSupport::fail(error, QStringLiteral("no block bundle path given"));
    QString problem;
    // A null report is the failure sign; the reason arrives in problem.
    const QString report = QJBlockReport::reportForPath(QFile::decodeName(path), withTemplates != 0, &problem);
    if (report.isNull())
        return QJEntryPointSupport::fail(error, problem);
    return QJEntryPointSupport::copyText(report);
}

QJ_EXPORT char *QJCairnsKitDescribeBlockNode(const char *path, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    // Filled in beforehand, so a null path reaches the same failing line with this text.
    QString problem = QStringLiteral("no block bundle path given");
    const QString report = path ? QJNodeReport::reportForPath(QFile::decodeName(path), &problem) : QString();
    if (report.isNull())
        return QJEntryPointSupport::fail(error, problem);
    return QJEntryPointSupport::copyText(report);
}

QJ_EXPORT void QJCairnsKitFreeText(char *text)
{
    QJEntryPointSupport::finishLoading();
    std::free(text);
}

QJ_EXPORT void QJCairnsKitEndNetworkWork(int waitMs)
{
    // Taken before the network ends, so the scheduler waits only what is left: waitMs 500 with 300
    // spent in endIfUsed leaves 200.
    const QDeadlineTimer deadline(waitMs);
    // The network first: a network task blocked in a read is answered then.
    QJNetwork::endIfUsed(waitMs);
    QJScheduler::shared().waitForNetworkTasks(int(deadline.remainingTime()));
}
