#pragma once

#include <mutex>

// Holds the library lock for its lifetime. The lock is recursive: filling a
// list under it asks for the cached bundle paths, which take it again.
// Order: the library lock, then the definition cache lock, then a definition's
// own lock; the update lock is a leaf that may be taken under it.
class QJLibraryLock
{
public:
    QJLibraryLock();
    ~QJLibraryLock();
    QJLibraryLock(const QJLibraryLock &) = delete;
    QJLibraryLock &operator=(const QJLibraryLock &) = delete;

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};
