#include "kit/QJDevLog.h"

#include <mutex>

namespace {

// A leaf lock guarding the buffer and the sink.
std::mutex devLogLock;

QString &logBuffer()
{
    static QString buffer;
    return buffer;
}

QJDevLog::LineSink &lineSink()
{
    static QJDevLog::LineSink sink;
    return sink;
}

} // namespace

void QJDevLog::log(const QString &text)
{
    if (text.isNull())
        return;
    LineSink sink;
    {
        std::lock_guard lock(devLogLock);
        QString &buffer = logBuffer();
        buffer.append(text).append(QLatin1Char('\n'));
        // The log view keeps the same window; a headless run never opens one,
        // so the buffer would otherwise grow for the process's whole life.
        if (buffer.size() > maxLength)
            buffer = buffer.right(keptLength);
        sink = lineSink();
    }
    if (sink)
        sink(text);
}

QString QJDevLog::buffer()
{
    std::lock_guard lock(devLogLock);
    return logBuffer();
}

void QJDevLog::clear()
{
    std::lock_guard lock(devLogLock);
    logBuffer() = QString();
}

void QJDevLog::setLineSink(LineSink sink)
{
    std::lock_guard lock(devLogLock);
    lineSink() = std::move(sink);
}
