#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists on the host's side of the framework boundary: the
// document index and the container descriptions that cross the boundary.
// Kinds: dict <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64, real <-> double, true/false <-> bool, data <-> QByteArray,
// date <-> QDateTime (UTC).
//
// Reading takes outside input (a document's index): it answers an invalid
// QVariant with *error set for malformed text, input over 64 MiB, nesting deeper
// than 32 containers, and any element it does not know.
class QJXmlPropertyList
{
public:
    static QVariant read(const QByteArray &bytes, QString *error);
    // Empty bytes for a value of a kind the format cannot carry.
    static QByteArray write(const QVariant &value);

    static constexpr qsizetype maximumSize = qsizetype(64) << 20;
    static constexpr int maximumDepth = 32;
};
