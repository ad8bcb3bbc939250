/*
 * Encodes a binary property list in two stages. Each add call either appends a scalar's finished
 * encoding to one shared byte string or records a container's member numbers, and returns its
 * object number. finish then lays the objects out in number order behind the header, followed by
 * the offset table and trailer. Scalars with identical encoded bytes share one object through a
 * hash set keyed by those bytes, and uids also share through a table indexed by value. Containers
 * may be reserved before their members exist and filled later with setArray or setDict.
 */
#include "QJBinaryPlistWriter.h"

#include <cstring>
#include <limits>

namespace {

// The fewest of one, two, four or eight bytes that hold the value unsigned; 300 needs two.
int widthFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// The power of two of a width, which int and length markers keep in their low nibble: widths 1, 2,
// 4 and 8 give 0 to 3.
int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// Big-endian, as property lists store integers.
template <class Out>
void appendInt(Out &out, quint64 value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

template <class Out>
void appendMarker(Out &out, int type, quint64 length)
{
    // Counts up to 14 fit in the marker's low nibble; from 15 on, the nibble is 0xF and an int
    // object follows, so a 20-character ASCII string starts 0x5F 0x10 0x14.
    if (length < 15) {
        out.push_back(char(type | int(length)));
        return;
    }
    out.push_back(char(type | 0x0F));
    const int width = widthFor(length);
    out.push_back(char(0x10 | log2Width(width)));
    appendInt(out, length, width);
}

} // namespace

// A scalar is encoded straight onto the end of m_scalarBytes and taken back
// off when the same bytes were added before, so no scalar needs a buffer of
// its own.
QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addScalar(size_t start)
{
    // The scalar's encoding is everything appended since start; looking it up by view avoids
    // copying it.
    const std::string_view encoded = std::string_view(m_scalarBytes).substr(start);
    const auto found = m_scalars.find(encoded);
    if (found != m_scalars.end()) {
        // A duplicate's fresh bytes are dropped, leaving the shared string as it was before the
        // add.
        m_scalarBytes.resize(start);
        return *found;
    }
    const Ref ref = Ref(m_objects.size());
    // The object is pushed before the insert because hashing the new ref reads its bytes through
    // m_objects.
    m_objects.push_back({0, quint32(start), quint32(encoded.size())});
    m_scalars.insert(ref);
    return ref;
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addBool(bool value)
{
    const size_t start = m_scalarBytes.size();
    m_scalarBytes.push_back(value ? '\x09' : '\x08');
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addInt(qint64 value)
{
    // One, two and four bytes hold unsigned values; eight bytes are signed.
    const int width = value < 0 ? 8 : widthFor(quint64(value));
    // For example, 200 encodes as 0x10 0xC8, and -1 as 0x13 followed by eight 0xFF bytes.
    const size_t start = m_scalarBytes.size();
    m_scalarBytes.push_back(char(0x10 | log2Width(width)));
    appendInt(m_scalarBytes, quint64(value), width);
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addUnsignedInt(quint64 value)
{
    if (value <= quint64(std::numeric_limits<qint64>::max()))
        return addInt(qint64(value));
    const size_t start = m_scalarBytes.size();
    // Marker 0x14 means a sixteen-byte int; no addInt encoding starts with it, so such a value
    // never shares an object with a signed one.
    m_scalarBytes.push_back(char(0x14));
    appendInt(m_scalarBytes, 0, 8);
    appendInt(m_scalarBytes, value, 8);
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addEightByteReal(int marker, double value)
{
    quint64 bits;
    // The double's bit pattern is copied out and written big-endian like any eight-byte integer,
    // so two values share an object only when their bits match.
    std::memcpy(&bits, &value, sizeof bits);
    const size_t start = m_scalarBytes.size();
    m_scalarBytes.push_back(char(marker));
    appendInt(m_scalarBytes, bits, 8);
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addReal(double value)
{
    return addEightByteReal(0x23, value);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addDate(double seconds)
{
    return addEightByteReal(0x33, seconds);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addString(const QString &value)
{
    bool ascii = true;
    for (const QChar c : value) {
        // The test is on UTF-16 code units, so any unit from 0x80 up, surrogates included, makes
        // the whole string UTF-16.
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    const size_t start = m_scalarBytes.size();
    std::string &out = m_scalarBytes;
    if (ascii) {
        appendMarker(out, 0x50, quint64(value.size()));
        for (const QChar c : value)
            out.push_back(char(c.unicode()));
    } else {
        // The length counts UTF-16 code units, each written as two big-endian bytes, so "é"
        // becomes 0x61 0x00 0xE9.
        appendMarker(out, 0x60, quint64(value.size()));
        for (const QChar c : value)
            appendInt(out, c.unicode(), 2);
    }
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addData(const QByteArray &value)
{
    const size_t start = m_scalarBytes.size();
    appendMarker(m_scalarBytes, 0x40, quint64(value.size()));
    m_scalarBytes.append(value.constData(), size_t(value.size()));
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addUid(quint64 value)
{
    // Only uids below 2^24 are kept in the table, which bounds its size; larger ones are matched
    // through the hash set alone.
    const bool cacheable = value < (quint64(1) << 24);
    if (cacheable && value < m_uidRefs.size() && m_uidRefs[value] != noUid)
        return m_uidRefs[value];
    const int width = widthFor(value);
    const size_t start = m_scalarBytes.size();
    // The uid marker's low nibble holds the byte count minus one, so 300 is written 0x81 0x01
    // 0x2C.
    m_scalarBytes.push_back(char(0x80 | (width - 1)));
    appendInt(m_scalarBytes, value, width);
    const Ref ref = addScalar(start);
    if (cacheable) {
        if (value >= m_uidRefs.size())
            m_uidRefs.resize(size_t(value) + 1 + m_uidRefs.size() / 2, noUid);
        m_uidRefs[value] = ref;
    }
    return ref;
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::reserve()
{
    m_containers.emplace_back();
    // Until setArray or setDict runs, the reserved container is written as an empty array.
    m_objects.push_back({0xA0, quint32(m_containers.size() - 1), 0});
    return Ref(m_objects.size() - 1);
}

void QJBinaryPlistWriter::setArray(Ref container, std::vector<Ref> elements)
{
    m_objects[container].container = 0xA0;
    m_containers[m_objects[container].index] = std::move(elements);
}

void QJBinaryPlistWriter::setDict(Ref container, std::vector<Ref> keys, std::vector<Ref> values)
{
    m_objects[container].container = 0xD0;
    // Keys and values are kept in one list, keys first, which is the order finish writes the
    // references; the entry count is taken as half its length.
    keys.insert(keys.end(), values.begin(), values.end());
    m_containers[m_objects[container].index] = std::move(keys);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addArray(std::vector<Ref> elements)
{
    const Ref ref = reserve();
    setArray(ref, std::move(elements));
    return ref;
}

QByteArray QJBinaryPlistWriter::finish(Ref root) const
{
    // References are object numbers, so their width follows from the count; 300 objects give
    // two-byte references.
    const int refSize = widthFor(m_objects.size());
    const auto markerSize = [](quint64 length) -> size_t { return length < 15 ? 1 : 2 + size_t(widthFor(length)); };
    const auto entriesOf = [](const Object &object, const std::vector<Ref> &refs) -> quint64 {
        return object.container == 0xD0 ? refs.size() / 2 : refs.size();
    };
    // The exact size first, so the archive is written into its answer in
    // place, byte by byte without a growth check, and never copied whole.
    size_t objectBytes = 8 + m_scalarBytes.size();
    for (const Object &object : m_objects) {
        if (object.container) {
            const std::vector<Ref> &refs = m_containers[object.index];
            objectBytes += markerSize(entriesOf(object, refs)) + refs.size() * size_t(refSize);
        }
    }
    const quint64 offsetTable = quint64(objectBytes);
    // The offset table starts right after the objects, so a width that holds its position also
    // holds every object's offset.
    const int offsetSize = widthFor(offsetTable);
    // The extra 32 bytes are the trailer.
    QByteArray answer(qsizetype(objectBytes + m_objects.size() * size_t(offsetSize) + 32), Qt::Uninitialized);
    char *out = answer.data();
    char *offsetOut = out + objectBytes;
    const auto putInt = [](char *&to, quint64 value, int width) {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
            *to++ = char((value >> shift) & 0xFF);
    };
    std::memcpy(out, "bplist00", 8);
    char *at = out + 8;
    for (Ref ref = 0; ref < m_objects.size(); ++ref) {
        const Object &object = m_objects[ref];
        // Each object's start goes into the offset table as it is written, so the table runs in
        // object number order.
        putInt(offsetOut, quint64(at - out), offsetSize);
        if (!object.container) {
            const std::string_view bytes = scalarBytes(ref);
            std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
            continue;
        }
        const std::vector<Ref> &refs = m_containers[object.index];
        const quint64 entries = entriesOf(object, refs);
        if (entries < 15) {
            *at++ = char(object.container | int(entries));
        } else {
            const int width = widthFor(entries);
            *at++ = char(object.container | 0x0F);
            *at++ = char(0x10 | log2Width(width));
            putInt(at, entries, width);
        }
        for (const Ref member : refs)
            putInt(at, member, refSize);
    }
    // The trailer is six zero bytes, the offset and reference widths, then the object count, root
    // number and offset table position at eight bytes each: 6 + 2 + 24 = 32.
    std::memset(offsetOut, 0, 6);
    offsetOut += 6;
    *offsetOut++ = char(offsetSize);
    *offsetOut++ = char(refSize);
    putInt(offsetOut, m_objects.size(), 8);
    putInt(offsetOut, root, 8);
    putInt(offsetOut, offsetTable, 8);
    return answer;
}
