#include "foundation/QJPropertyList.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QVariant>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Equal values of equal kinds all the way down. NaN equals NaN here, and a date
// may move by less than a second: libplist 2.2 loses the sign of a fraction of a
// second just before 2001-01-01.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i]))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    case QMetaType::Double:
        return a.toDouble() == b.toDouble() || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    case QMetaType::QDateTime:
        return std::llabs(a.toDateTime().msecsTo(b.toDateTime())) < 1000;
    default:
        return a == b;
    }
}

// Identical values, kinds, and null or empty texts and bytes, as QDataStream
// writes them.
QByteArray serialized(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

} // namespace

// Any bytes are read, and must read exactly as libplist alone reads them (the
// same value or the same refusal); what reads is written in both formats, and
// the binary form must read back as the same value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(ignoreMessages), true);
    (void)quiet;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QVariant value = QJPropertyList::read(bytes, &error);
    QString libplistError;
    const QVariant libplistValue = QJPropertyList::readThroughLibplist(bytes, &libplistError);
    if (serialized(value) != serialized(libplistValue) || error != libplistError)
        std::abort();
    if (!value.isValid())
        return 0;
    QJPropertyList::read(QJPropertyList::write(value, QJPropertyList::Format::Xml, &error), &error);
    const QByteArray binary = QJPropertyList::write(value, QJPropertyList::Format::Binary, &error);
    if (binary.isEmpty())
        return 0; // a value the writer refuses (U+0000 in text, for one)
    if (!sameValue(value, QJPropertyList::read(binary, &error)))
        std::abort();
    return 0;
}
