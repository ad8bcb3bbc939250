/*
 * Every QJLibraryLock locks one process-wide recursive mutex, created on first use, until
 * destroyed.
 */
#include "kit/library/QJLibraryLock.h"

namespace {

std::recursive_mutex &libraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

QJLibraryLock::QJLibraryLock() : m_lock(libraryMutex()) {}
QJLibraryLock::~QJLibraryLock() = default;
