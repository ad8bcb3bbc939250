#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

// Property lists, XML and binary, read into QVariant values and written back.
//
// Kinds: dictionary <-> QVariantMap (keys sorted), array <-> QVariantList, string
// <-> QString, integer <-> qint64 (negatives included), real <-> double, boolean <->
// bool (never a number), data <-> QByteArray, date <-> QDateTime (UTC, to the
// millisecond in binary, to the second in XML). An archive's object reference (a
// binary UID) reads as {"CF$UID": n}, its XML form. Writing also takes the other Qt
// integer and real kinds, QStringList, QVariantHash and QJOrderedDictionary (its
// keys in its own order, where a QVariantMap's come sorted).
//
// Reading never crashes on bad bytes: it answers an invalid QVariant. Input over
// 256 MiB or nested deeper than 64 containers is refused, and binary input passes
// QJBinaryPlistValidator before libplist parses it. Writing refuses, with empty
// bytes, what the format cannot carry here: text with U+0000 or an unpaired
// surrogate, unsigned integers over the signed 64-bit range, dates outside
// 1932-12-13 to 2069-01-19 (libplist 2.2 keeps 32-bit seconds), and every other kind.
//
// A failure's text goes to *error when the caller asks for it, else to the log.
class QJPropertyList
{
public:
    enum class Format { Xml, Binary };

    // Reads either format, told apart by the "bplist00" magic. The bytes are
    // not copied; XML is read by QJXmlPropertyListReader where it can.
    static QVariant read(QByteArrayView bytes, QString *error = nullptr);
    // The same reading with libplist alone: what QJXmlPropertyListReader must
    // equal, and what it leaves to libplist.
    static QVariant readThroughLibplist(QByteArrayView bytes, QString *error = nullptr);
    static QVariant readFile(const QString &path, QString *error = nullptr);

    // Answers empty bytes and sets *error when a value has no property-list form.
    static QByteArray write(const QVariant &value, Format format, QString *error = nullptr);
    static bool writeFile(const QVariant &value, const QString &path, Format format, QString *error = nullptr);
};
