#include "page/QJStoreFolderLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder without a lock file is taken for abandoned only after this long.
constexpr qint64 unlockedGraceSeconds = 60;

// The run's locked files. The last is the one new folders link to; an earlier
// one stays open (and locked) while a folder still links to it.
struct HeldLocks
{
    std::mutex mutex;
    std::vector<int> descriptors;
};

// Never destroyed: the locks last until the process ends.
HeldLocks &heldLocks()
{
    static auto *locks = new HeldLocks;
    return *locks;
}

QByteArray lockPath(const QString &folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + QJStoreFolderLock::fileName());
}

// A new lock file in the folder, locked before it takes its name, so that no
// other run ever finds it unlocked. -1 when it cannot be made.
int createLocked(const QString &folder)
{
    const QByteArray draft = QFile::encodeName(folder + QLatin1Char('/') + QJStoreFolderLock::fileName()
                                               + QLatin1String(".new"));
    const int descriptor = ::open(draft.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        return -1;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::rename(draft.constData(), lockPath(folder).constData()) != 0) {
        ::unlink(draft.constData());
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool linkTo(int descriptor, const QString &folder)
{
    // The held file may have lost every name it had (its folders removed);
    // the link then fails and a new file is made.
    const QByteArray held = "/proc/self/fd/" + QByteArray::number(descriptor);
    return ::linkat(AT_FDCWD, held.constData(), AT_FDCWD, lockPath(folder).constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool hasNoName(int descriptor)
{
    struct stat status{};
    return ::fstat(descriptor, &status) == 0 && status.st_nlink == 0;
}

// Whether a running program holds the folder's lock file, or, without one,
// whether the folder may still be about to get it.
bool inUse(const QString &folder)
{
    const int descriptor = ::open(lockPath(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        if (errno != ENOENT)
            return true;
        const QDateTime changed = QFileInfo(folder).lastModified();
        return !changed.isValid() || changed.secsTo(QDateTime::currentDateTime()) < unlockedGraceSeconds;
    }
    // Closing the descriptor drops the lock taken here at once.
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

} // namespace

const QString &QJStoreFolderLock::fileName()
{
    static const QString name = QStringLiteral(".cairns-run.lock");
    return name;
}

bool QJStoreFolderLock::claim(const QString &folder)
{
    HeldLocks &locks = heldLocks();
    std::lock_guard guard(locks.mutex);
    if (!locks.descriptors.empty() && linkTo(locks.descriptors.back(), folder))
        return true;
    const int descriptor = createLocked(folder);
    if (descriptor < 0)
        return false;
    std::erase_if(locks.descriptors, [](int held) {
        if (!hasNoName(held))
            return false;
        ::close(held);
        return true;
    });
    locks.descriptors.push_back(descriptor);
    return true;
}

void QJStoreFolderLock::removeAbandoned(const QString &cacheFolder)
{
    const QDir cache(cacheFolder);
    const QStringList names = cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString folder = cache.filePath(name);
        if (!inUse(folder))
            QDir(folder).removeRecursively();
    }
}
