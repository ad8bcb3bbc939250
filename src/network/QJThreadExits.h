#pragma once

#include <QByteArrayList>
#include <QDeadlineTimer>

// Waits for threads to be gone from the process, not merely finished. Qt's
// threads are detached: QThread::wait() answers once run() has returned, while
// the thread still runs its thread-exit work (the destructors of its
// thread-local data, TLS libraries' among them). A program that returns from
// main then may free, in its exit handlers, what that work still uses. Threads
// are found by the name the system knows them by, so that threads made inside
// Qt (the access manager's HTTP thread) are found too. Linux.
class QJThreadExits
{
public:
    // Until no thread of the process bears one of the names (the system keeps
    // a name's first 15 bytes), or until the deadline; false at the deadline.
    static bool waitForExit(const QByteArrayList &names, QDeadlineTimer deadline);
};
