#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists on the host's side of the framework boundary: the
// document index and the container descriptions that cross the boundary.
// Kinds: dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, true/false <-> bool, data <-> QByteArray,
// date <-> QDateTime (UTC, to the second).
//
// Reading takes outside input (a document's index) and leaves the format to
// libplist, which reads it as the framework's reader does. It answers an
// invalid QVariant with *error set for text that is no well-formed XML property
// list, input over 64 MiB and nesting deeper than 32 containers: libplist
// parses and frees a tree recursively, so depth is measured before it runs.
class QJXmlPropertyList
{
public:
    static QVariant read(const QByteArray &bytes, QString *error);
    // Empty bytes for a value of a kind the format cannot carry.
    static QByteArray write(const QVariant &value);

    static constexpr qsizetype maximumSize = qsizetype(64) << 20;
    static constexpr int maximumDepth = 32;
};
