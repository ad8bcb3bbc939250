/*
 * Replaces a bundle folder with a staged copy through renames between hidden sibling folders in
 * the same directory. makeStagingFolder creates the folder that holds the new bundle. swap either
 * exchanges the two paths in one renameat2 call or falls back to moving the old bundle into a
 * "previous" folder and the staged one in its place, moving the old one back on failure. recover
 * later finds those sibling folders by name pattern. QJUpdater::faultPoint marks where a run can
 * stop, leaving the intermediate state that recover handles.
 */
#include "kit/update/QJBundleSwap.h"

#include "foundation/QJLog.h"
#include "kit/update/QJUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString siblingPattern(const QString &bundlePath, const char *kind)
{
    const QFileInfo info(bundlePath);
    return info.absolutePath() + QStringLiteral("/.%1.%2-").arg(info.fileName(), QLatin1String(kind));
}

QString makeTemporaryFolder(const QString &bundlePath, const char *kind, QString *error)
{
    // mkdtemp overwrites the six trailing X characters in the buffer itself, so the pattern is
    // held in a mutable QByteArray and decoded afterwards.
    QByteArray pattern = QFile::encodeName(siblingPattern(bundlePath, kind) + QStringLiteral("XXXXXX"));
    if (!mkdtemp(pattern.data())) {
        *error = QStringLiteral("could not make a folder beside %1: %2").arg(bundlePath, QString::fromLocal8Bit(strerror(errno)));
        return QString();
    }
    return QFile::decodeName(pattern);
}

bool renamePath(const QString &from, const QString &to)
{
    // Both paths lie beside the bundle, so they are on one filesystem, which rename needs.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QStringList leftovers(const QString &bundlePath, const char *kind)
{
    const QFileInfo info(bundlePath);
    const QString prefix = QStringLiteral(".%1.%2-").arg(info.fileName(), QLatin1String(kind));
    QStringList found;
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // Exactly six characters after the prefix: the length mkdtemp fills in.
        if (name.startsWith(prefix) && name.size() == prefix.size() + 6)
            found << info.absolutePath() + QLatin1Char('/') + name;
    }
    return found;
}

} // namespace

QString QJBundleSwap::makeStagingFolder(const QString &bundlePath, QString *error)
{
    return makeTemporaryFolder(bundlePath, "staging", error);
}

bool QJBundleSwap::canReplace(const QString &bundlePath)
{
    const QFileInfo info(bundlePath);
    // The parent needs write and search permission, since the temporary folders and every rename
    // live there.
    return info.isDir() && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) == 0;
}

bool QJBundleSwap::swap(const QString &staged, const QString &bundlePath, bool exchange, QString *error)
{
    // The staged bundle sits inside its staging folder; that folder is what gets removed.
    const QString stagingFolder = QFileInfo(staged).absolutePath();
    if (exchange) {
        const int done = ::renameat2(AT_FDCWD, QFile::encodeName(staged).constData(), AT_FDCWD,
                                     QFile::encodeName(bundlePath).constData(), RENAME_EXCHANGE);
        if (done == 0) {
            // The old bundle now stands where the staged one was; a later
            // recovery pass removes it when this clean-up does not happen.
            if (!QJUpdater::faultPoint("before-cleanup"))
                QDir(stagingFolder).removeRecursively();
            return true;
        }
        // These errors mean the kernel or filesystem does not support the exchange, so the code
        // falls through to two renames. Any other error fails at once, leaving the old bundle
        // untouched.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            *error = QStringLiteral("could not swap %1: %2").arg(bundlePath, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    const QString previousFolder = makeTemporaryFolder(bundlePath, "previous", error);
    if (previousFolder.isNull())
        return false;
    const QString previous = previousFolder + QLatin1Char('/') + QFileInfo(bundlePath).fileName();
    if (!renamePath(bundlePath, previous)) {
        *error = QStringLiteral("could not move %1 aside: %2").arg(bundlePath, QString::fromLocal8Bit(strerror(errno)));
        // Only the empty "previous" folder is removed; the bundle was never moved.
        QDir(previousFolder).removeRecursively();
        return false;
    }
    const bool stopped = QJUpdater::faultPoint("between-renames");
    if (stopped || !renamePath(staged, bundlePath)) {
        *error = stopped ? QStringLiteral("stopped between the renames")
                         : QStringLiteral("could not move the update into %1: %2")
                               .arg(bundlePath, QString::fromLocal8Bit(strerror(errno)));
        // Rolls back. If even that rename fails, the old copy stays in the "previous" folder,
        // where recover can find it.
        if (!renamePath(previous, bundlePath))
            QJLog::log("QJBundleSwap", QStringLiteral("Could not put back %1; it is kept in %2").arg(bundlePath, previous));
        else
            QDir(previousFolder).removeRecursively();
        return false;
    }
    // When stopped here, both folders are kept so that the recovery pass has something to clean.
    if (QJUpdater::faultPoint("before-cleanup"))
        return true;
    QDir(previousFolder).removeRecursively();
    QDir(stagingFolder).removeRecursively();
    return true;
}

void QJBundleSwap::recover(const QString &bundlePath)
{
    const QString name = QFileInfo(bundlePath).fileName();
    for (const QString &folder : leftovers(bundlePath, "previous")) {
        const QString previous = folder + QLatin1Char('/') + name;
        // The old copy is moved back only when nothing stands at the bundle path; a bundle already
        // there is kept.
        if (!QFileInfo::exists(bundlePath) && QFileInfo(previous).isDir()) {
            if (renamePath(previous, bundlePath))
                QJLog::log("QJBundleSwap", QStringLiteral("Put back %1 after an interrupted update").arg(bundlePath));
        }
        // A "previous" folder is deleted only once a bundle exists at the path; otherwise it is
        // kept for the next pass.
        if (QFileInfo::exists(bundlePath))
            QDir(folder).removeRecursively();
    }
    // Staging folders are removed unconditionally, since the bundle never depends on them.
    for (const QString &folder : leftovers(bundlePath, "staging"))
        QDir(folder).removeRecursively();
}
