#include "host/RMUUID.h"

#include <QRandomGenerator>

#include <cstring>

RMUUID RMUUID::UUID()
{
    // Every node of a page is given one: one read of the system's source for
    // all sixteen bytes, and the text written straight from them rather than
    // through QUuid's lower-case text and a copy of it in upper case.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    Bytes bytes;
    static_assert(sizeof(words) == sizeof(bytes));
    std::memcpy(bytes.data(), words, sizeof(bytes));
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4: random
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // variant 1
    return UUIDWithBytes(bytes);
}

RMUUID RMUUID::UUIDWithBytes(const Bytes &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    QChar *out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 8-4-4-4-12 digits: a hyphen before each field but the first.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = QLatin1Char('-');
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return RMUUID(text);
}
