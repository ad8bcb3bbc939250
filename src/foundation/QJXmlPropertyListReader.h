#pragma once

#include <QByteArrayView>
#include <QVariant>

#include <optional>

// Reads an XML property list straight from its bytes into QVariant values, in
// one pass, with no tree in between and no copy of the input.
//
// It gives exactly what libplist 2.2 followed by QJPropertyList's conversion
// gives, quirks included: text after the root element is ignored, <key> outside
// a dictionary (or a second <key> in a row) is a string, the later of two equal
// keys wins, integers follow strtoull with base 0 (hex "0x", octal "0"), reals
// atof, dates strptime, and a root written <dict/> or <array/> takes the values
// that follow it. Whatever it cannot promise to read the same (malformed text,
// comments or CDATA inside a value, an internal DTD subset, NUL bytes, unusual
// base64, dates outside 32-bit seconds, nesting deeper than 64 containers) it
// leaves to libplist by answering nothing; libplist then reads it, or says what
// is wrong with it.
class QJXmlPropertyListReader
{
public:
    static std::optional<QVariant> read(QByteArrayView xml);
};
