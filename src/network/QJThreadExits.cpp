/*
 * Polls the process's per-thread entries under /proc every millisecond until no thread carries a
 * wanted name or the deadline passes.
 */
#include "network/QJThreadExits.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

// The name the system keeps of a name a thread was given.
QByteArray systemName(const QByteArray &name)
{
    // Names are compared as the system truncates them: "QNetworkAccessManager thread" becomes
    // "QNetworkAccessM", while "cloud network" is kept whole.
    return name.left(15);
}

bool anyNamed(const QByteArrayList &names)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // gone while listed
        // The file ends with a newline, which is trimmed before comparing.
        const QByteArray name = comm.readAll().trimmed();
        for (const QByteArray &wanted : names) {
            if (name == systemName(wanted))
                return true;
        }
    }
    return false;
}

} // namespace

bool QJThreadExits::waitForExit(const QByteArrayList &names, QDeadlineTimer deadline)
{
    while (anyNamed(names)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}
