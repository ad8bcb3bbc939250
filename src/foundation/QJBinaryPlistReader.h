#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A read-only view of a binary property list ("bplist00"), safe for bytes from
// anywhere. Opening checks the whole structure first, without recursion: header
// and trailer, offset and reference sizes, the object count, every offset inside
// the data area, every object's extent and every reference below the count,
// string dictionary keys, and the nesting below the root (which also refuses
// cycles). Afterwards every accessor is a bounds-checked read of the bytes; no
// tree is built, so shared sub-objects cost nothing extra.
class QJBinaryPlistReader
{
public:
    struct Limits
    {
        qint64 maxBytes = 512LL * 1024 * 1024;
        qint64 maxObjects = 64LL * 1024 * 1024;
        // Containers nested below the root; a keyed archive is about four deep.
        int maxDepth = 32;
        // Objects a reader that expands shared sub-objects into a tree would
        // make (0: not checked). Guards parsers that copy instead of sharing.
        qint64 maxExpandedObjects = 0;
    };

    enum class Type : quint8 { Bool, Int, Real, Date, Data, String, Uid, Array, Dict };

    // Answers false and sets *error when the bytes are not a well-formed
    // binary property list within the limits.
    bool open(const QByteArray &bytes, const Limits &limits, QString *error = nullptr);
    bool isOpen() const { return !m_objects.empty(); }

    quint32 objectCount() const { return quint32(m_objects.size()); }
    quint32 rootIndex() const { return m_root; }

    Type type(quint32 index) const { return m_objects[index].type; }
    bool boolValue(quint32 index) const;
    // Integers of eight bytes are two's-complement signed; a sixteen-byte
    // integer answers its low eight bytes.
    qint64 intValue(quint32 index) const;
    // A sixteen-byte integer holds the unsigned values above the signed
    // eight-byte range (its high half zero). The kinds of integer:
    enum class IntForm : quint8 {
        Signed,   // intValue is the value
        Unsigned, // intValue, taken as unsigned, is the value
        TooWide,  // no 64-bit form holds the value
    };
    IntForm intForm(quint32 index) const;
    // Reals, and dates as seconds from 2001-01-01 UTC.
    double realValue(quint32 index) const;
    QString stringValue(quint32 index) const;
    // The string as UTF-8, for comparing keys.
    std::string stringUtf8(quint32 index) const;
    // The bytes of a string stored one byte per character (an archive's keys
    // and class names nearly always are), viewed in place for as long as the
    // reader is open; false for a UTF-16 string.
    bool narrowString(quint32 index, std::string_view *bytes) const;
    // Whether the string is the UTF-8 text, without copying a narrow one.
    bool stringEquals(quint32 index, std::string_view utf8) const;
    QByteArray dataValue(quint32 index) const;
    quint64 uidValue(quint32 index) const;

    // Elements of an array, entries of a dictionary.
    quint32 size(quint32 index) const { return quint32(m_objects[index].length); }
    quint32 arrayElement(quint32 index, quint32 position) const;
    quint32 dictKey(quint32 index, quint32 position) const;
    quint32 dictValue(quint32 index, quint32 position) const;

private:
    struct Object
    {
        Type type;
        // Integer bytes, or for strings whether the text is UTF-16.
        quint8 width;
        quint64 payload;
        quint64 length;
    };

    bool parseObjects(QString *error);
    bool checkReferences(QString *error) const;
    bool checkNesting(const Limits &limits, QString *error) const;
    quint64 readUnsigned(quint64 offset, int width) const;
    quint32 reference(quint64 offset) const;

    QByteArray m_bytes;
    std::vector<Object> m_objects;
    quint64 m_offsetTable = 0;
    quint32 m_root = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
};
