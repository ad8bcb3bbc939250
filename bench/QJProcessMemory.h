#pragma once

#include "QJBudget.h"

#include <QByteArray>
#include <QFile>

// This process's resident memory, for the benchmarks that hold a peak to a
// budget above the idle process.
namespace QJProcessMemory {

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM"); not measured when
// it cannot be read.
inline double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QJNotMeasured;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return QJNotMeasured;
}

// Lets the peak resident memory ("VmHWM") start again from what is resident now.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace QJProcessMemory
