/*
 * Keeps a process-wide table of block definitions keyed by uid, guarded by one mutex that each
 * function holds only around its table access. addItemsInFolder reads each bundle and hands it to
 * addItem. addItem reads the uid before locking, so a definition's own lock is never taken while
 * the library lock is held.
 */
#include "kit/LibController.h"

#include "kit/QJSlice.h"

#include <QDir>
#include <QHash>

#include <mutex>

namespace {

// The library lock. Order: this one, then the definition cache lock, then a
// definition's own lock.
std::mutex &libraryLock()
{
    static std::mutex lock;
    return lock;
}

QHash<QString, std::shared_ptr<QJSlice>> &itemsByUid()
{
    static QHash<QString, std::shared_ptr<QJSlice>> items;
    return items;
}

} // namespace

QString LibController::libPath()
{
    // Answers a null string.
    return QString();
}

std::shared_ptr<QJSlice> LibController::itemForUid(const QString &uid)
{
    std::lock_guard guard(libraryLock());
    return itemsByUid().value(uid);
}

QStringList LibController::uids()
{
    std::lock_guard guard(libraryLock());
    QStringList uids = itemsByUid().keys();
    // keys() comes in hash order, so sorting gives callers a stable order.
    uids.sort();
    return uids;
}

void LibController::addItem(const std::shared_ptr<QJSlice> &slice)
{
    if (!slice)
        return;
    // Read outside the library lock; the definition takes its own.
    const QString uid = slice->uid();
    if (uid.isEmpty())
        return;
    std::lock_guard guard(libraryLock());
    itemsByUid().insert(uid, slice);
}

int LibController::addItemsInFolder(const QString &folder)
{
    int count = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.cairn")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const auto slice = QJSlice::sliceWithPath(QDir(folder).filePath(name));
        if (slice && !slice->uid().isEmpty()) {
            addItem(slice);
            // This counts every bundle read with a uid, including one that replaces an earlier
            // entry with the same uid, so the count can exceed how much the table grew.
            ++count;
        }
    }
    return count;
}

void LibController::removeAllItems()
{
    std::lock_guard guard(libraryLock());
    itemsByUid().clear();
}
