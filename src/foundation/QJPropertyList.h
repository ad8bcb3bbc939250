#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Property lists, XML and binary, read into QVariant values and written back.
//
// Kinds: dictionary <-> QVariantMap, array <-> QVariantList, string <-> QString,
// integer <-> qint64 (negatives included), real <-> double, boolean <-> bool (never
// a number), data <-> QByteArray, date <-> QDateTime (UTC). Reading never crashes on
// bad bytes: it answers an invalid QVariant and sets *error.
class QJPropertyList
{
public:
    enum class Format { Xml, Binary };

    // Reads either format, told apart by the "bplist00" magic.
    static QVariant read(const QByteArray &bytes, QString *error = nullptr);
    static QVariant readFile(const QString &path, QString *error = nullptr);

    // Answers empty bytes and sets *error when a value has no property-list form.
    static QByteArray write(const QVariant &value, Format format, QString *error = nullptr);
    static bool writeFile(const QVariant &value, const QString &path, Format format, QString *error = nullptr);
};
