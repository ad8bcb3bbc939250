#include "nodes/QJNodeLiterals.h"

#include <cstring>

QString QJNodeLiterals::format(const char *pattern, const QStringList &values)
{
    // Runs of fixed text go in whole: the markup is formatted a few times per
    // block, so a character-by-character copy shows on large pages.
    const qsizetype length = qsizetype(std::strlen(pattern));
    qsizetype valuesLength = 0;
    for (const QString &value : values)
        valuesLength += value.size();
    QString out;
    out.reserve(length + valuesLength);
    qsizetype next = 0;
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            out += QLatin1StringView(pattern + runStart, end - runStart);
    };
    for (qsizetype i = 0; i < length; ++i) {
        if (pattern[i] != '%' || i + 1 >= length)
            continue;
        const char d = pattern[i + 1];
        if (d == '%') {
            // The first "%" stays in the run; the second starts the next one.
            flushRun(i + 1);
            runStart = i + 2;
            ++i;
            continue;
        }
        const bool number = d == '0' && i + 2 < length && pattern[i + 2] == 'd';
        if (d == '@' || number) {
            flushRun(i);
            if (next < values.size())
                out += values.at(next);
            ++next;
            i += number ? 2 : 1;
            runStart = i + 1;
        }
    }
    flushRun(length);
    return out;
}
