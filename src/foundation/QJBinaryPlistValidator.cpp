/*
 * Runs a throwaway reader's full open as a yes-or-no structural check, with defaults that allow
 * deeper nesting than the reader's own and cap the expanded object count.
 */
#include "QJBinaryPlistValidator.h"

QJBinaryPlistReader::Limits QJBinaryPlistValidator::defaultLimits()
{
    QJBinaryPlistReader::Limits limits;
    limits.maxDepth = 64;
    limits.maxExpandedObjects = 16LL * 1024 * 1024;
    return limits;
}

bool QJBinaryPlistValidator::check(const QByteArray &bytes, QString *error, const QJBinaryPlistReader::Limits &limits)
{
    QJBinaryPlistReader reader;
    return reader.open(bytes, limits, error);
}
