#pragma once

#include "QJBinaryPlistReader.h"

#include <QByteArray>
#include <QString>

// The structural check of a binary property list, for code that then hands the
// bytes to a parser of its own (libplist). libplist 2.2 recurses once per
// nesting level, copies shared sub-objects into a tree and checked ranges less
// strictly than later versions, so outside bytes pass here first; the default
// limits keep nesting shallow and refuse lists whose sharing would expand.
class QJBinaryPlistValidator
{
public:
    static QJBinaryPlistReader::Limits defaultLimits();
    // Answers false and sets *error when the bytes must not reach the parser.
    static bool check(const QByteArray &bytes, QString *error = nullptr,
                      const QJBinaryPlistReader::Limits &limits = defaultLimits());
};
