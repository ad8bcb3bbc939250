#include "kit/update/QJInstallQueue.h"

#include <mutex>

namespace {

std::mutex readerLock;

QJInstallQueue::Reader &installedReader()
{
    static QJInstallQueue::Reader reader;
    return reader;
}

} // namespace

QStringList QJInstallQueue::slices()
{
    Reader reader;
    {
        std::lock_guard lock(readerLock);
        reader = installedReader();
    }
    // Read outside the lock: the reader takes the scheduler's own.
    return reader ? reader() : QStringList();
}

void QJInstallQueue::setReader(Reader reader)
{
    std::lock_guard lock(readerLock);
    installedReader() = std::move(reader);
}
