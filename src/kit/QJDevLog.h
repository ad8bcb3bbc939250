#pragma once

#include <QString>

#include <functional>

// The developer log's text before a log view exists: every line is kept in a
// buffer ("%@\n" per line) that the developer window takes over when it opens,
// and handed to a line sink (the host program prints the lines as they come).
// Any thread may log.
class QJDevLog
{
public:
    using LineSink = std::function<void(const QString &line)>;

    // A null text is ignored.
    static void log(const QString &text);
    // The buffered text; null while nothing was logged.
    static QString buffer();
    static void clear();
    // Replaces the sink; an empty function removes it. The sink runs outside
    // the log's lock, on the logging thread.
    static void setLineSink(LineSink sink);

    // Past this many characters the buffer keeps only its last keptLength.
    static constexpr qsizetype maxLength = 100000;
    static constexpr qsizetype keptLength = 80000;
};
