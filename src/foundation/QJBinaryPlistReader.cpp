/*
 * Checks a binary property list in full when it is opened, then answers values by object number
 * without checking again. open reads the 32-byte trailer; parseObjects turns each offset-table
 * entry into an Object with its type, length, width and payload start; checkReferences proves
 * every container reference lands on an object and every dictionary key is a string; checkNesting
 * walks from the root refusing cycles, excess depth and excess shared expansion. The accessors
 * read through readUnsigned without bounds checks, so they rely on open having answered true.
 */
#include "QJBinaryPlistReader.h"

#include <cstring>

namespace {

constexpr int headerSize = 8;
constexpr int trailerSize = 32;

// Writes the message only when the caller asked for one and answers false, so checks can return it
// directly.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool isPowerOfTwoWidth(quint64 width)
{
    return width == 1 || width == 2 || width == 4 || width == 8;
}

} // namespace

quint64 QJBinaryPlistReader::readUnsigned(quint64 offset, int width) const
{
    // Big-endian, with no bounds check: the caller must keep offset plus width within the bytes.
    // For bytes 01 2C and width 2 the value is 0x012C, 300.
    const auto *bytes = reinterpret_cast<const uchar *>(m_bytes.constData()) + offset;
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

quint32 QJBinaryPlistReader::reference(quint64 offset) const
{
    return quint32(readUnsigned(offset, m_refSize));
}

bool QJBinaryPlistReader::open(const QByteArray &bytes, const Limits &limits, QString *error)
{
    m_objects.clear();
    m_bytes = bytes;
    const quint64 size = quint64(bytes.size());
    if (qint64(size) > limits.maxBytes)
        return fail(error, QStringLiteral("property list of %1 bytes is over the limit").arg(size));
    if (size < quint64(headerSize + trailerSize) || !bytes.startsWith("bplist00"))
        return fail(error, QStringLiteral("not a binary property list"));

    const quint64 trailer = size - trailerSize;
    // The trailer's bytes, big-endian: offset width at 6, reference width at 7, then eight bytes
    // each of object count, root number and offset-table start; the size check above keeps these
    // reads inside the bytes.
    m_offsetSize = int(readUnsigned(trailer + 6, 1));
    m_refSize = int(readUnsigned(trailer + 7, 1));
    const quint64 count = readUnsigned(trailer + 8, 8);
    const quint64 root = readUnsigned(trailer + 16, 8);
    m_offsetTable = readUnsigned(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return fail(error, QStringLiteral("bad offset or reference size in the trailer"));
    // References of refSize bytes reach only 2^(8*refSize) objects, so one byte allows at most
    // 256; the 32-bit cap lets every index fit a quint32.
    if (count == 0 || count > 0xFFFFFFFFu || qint64(count) > limits.maxObjects || (m_refSize < 8 && count > (quint64(1) << (8 * m_refSize))))
        return fail(error, QStringLiteral("bad object count %1").arg(count));
    if (root >= count)
        return fail(error, QStringLiteral("root object out of range"));
    // The table must leave at least one object byte after the header and hold count entries before
    // the trailer; dividing keeps count * width from overflowing. Trailer at 1000, table at 900,
    // width 2: up to 50 entries.
    if (m_offsetTable < headerSize + 1 || m_offsetTable > trailer
        || count > (trailer - m_offsetTable) / quint64(m_offsetSize))
        return fail(error, QStringLiteral("bad offset table"));
    m_root = quint32(root);

    m_objects.reserve(count);
    // The order matters: reference checks read the types parsing found, and the nesting walk
    // follows references already proved in range. Any failure leaves no objects.
    if (!parseObjects(error) || !checkReferences(error) || !checkNesting(limits, error)) {
        m_objects.clear();
        return false;
    }
    return true;
}

bool QJBinaryPlistReader::parseObjects(QString *error)
{
    const quint64 count = m_objects.capacity();
    const auto *bytes = reinterpret_cast<const uchar *>(m_bytes.constData());
    for (quint64 i = 0; i < count; ++i) {
        const quint64 offset = readUnsigned(m_offsetTable + i * quint64(m_offsetSize), m_offsetSize);
        // Every object must start inside the data area between header and offset table, which also
        // keeps its marker byte readable.
        if (offset < headerSize || offset >= m_offsetTable)
            return fail(error, QStringLiteral("object %1 lies outside the data area").arg(i));
        const uchar marker = bytes[offset];
        const int high = marker >> 4;
        const int low = marker & 0x0F;
        quint64 position = offset + 1;
        const quint64 room = m_offsetTable - position;
        Object object{Type::Bool, 0, position, 0};

        // Counts above 14 follow the marker as an integer object.
        quint64 length = quint64(low);
        const bool counted = high == 0x4 || high == 0x5 || high == 0x6 || high == 0xA || high == 0xD;
        if (counted && low == 0x0F) {
            // The length object must be an integer marker 0x1n with n at most 3, a width of 1<<n.
            // Marker 0x5F then 11 01 2C: width 2, length 300, and the payload starts four bytes
            // after the marker.
            if (room < 1 || (bytes[position] >> 4) != 0x1 || (bytes[position] & 0x0F) > 3)
                return fail(error, QStringLiteral("object %1 has a bad length").arg(i));
            const int width = 1 << (bytes[position] & 0x0F);
            if (room < quint64(1 + width))
                return fail(error, QStringLiteral("object %1 is truncated").arg(i));
            length = readUnsigned(position + 1, width);
            position += 1 + quint64(width);
            object.payload = position;
        }
        const quint64 available = m_offsetTable - position;

        quint64 extent = 0;
        switch (high) {
        case 0x0:
            // Only false (0x08) and true (0x09) are read; the answer is kept in length, which
            // boolValue reads.
            if (marker != 0x08 && marker != 0x09)
                return fail(error, QStringLiteral("object %1 has an unsupported marker").arg(i));
            object.type = Type::Bool;
            object.length = marker == 0x09;
            break;
        case 0x1:
            if (low > 4)
                return fail(error, QStringLiteral("object %1 is an integer of bad size").arg(i));
            object.type = Type::Int;
            object.width = quint8(1 << low);
            extent = object.width;
            break;
        case 0x2:
        case 0x3:
            // Reals of four or eight bytes; dates are eight-byte reals.
            if ((high == 0x2 && low != 2 && low != 3) || (high == 0x3 && low != 3))
                return fail(error, QStringLiteral("object %1 is a real of bad size").arg(i));
            // A real's low nibble 2 or 3 gives a 4- or 8-byte float; a date allows only 8 bytes.
            object.type = high == 0x2 ? Type::Real : Type::Date;
            object.width = quint8(1 << low);
            extent = object.width;
            break;
        case 0x4:
        case 0x5:
            // Counted in bytes; width is not set to 2, so the string readers take these bytes as
            // UTF-8.
            object.type = high == 0x4 ? Type::Data : Type::String;
            object.length = length;
            extent = length;
            break;
        case 0x6:
            // Length is in 16-bit units; checking against half the room first keeps length * 2
            // from overflowing.
            if (length > available / 2)
                return fail(error, QStringLiteral("object %1 is truncated").arg(i));
            object.type = Type::String;
            object.width = 2;
            object.length = length;
            extent = length * 2;
            break;
        case 0x8:
            if (!isPowerOfTwoWidth(quint64(low) + 1))
                return fail(error, QStringLiteral("object %1 is a reference of bad size").arg(i));
            object.type = Type::Uid;
            object.width = quint8(low + 1);
            extent = object.width;
            break;
        case 0xA:
        case 0xD: {
            // Arrays store one reference per element; dictionaries store all keys, then all
            // values. The division check keeps length * perEntry from overflowing, and the 32-bit
            // cap lets positions be quint32.
            const quint64 perEntry = quint64(m_refSize) * (high == 0xD ? 2 : 1);
            if (length > available / perEntry || length > 0xFFFFFFFFu)
                return fail(error, QStringLiteral("object %1 declares more entries than the bytes hold").arg(i));
            object.type = high == 0xA ? Type::Array : Type::Dict;
            object.length = length;
            extent = length * perEntry;
            break;
        }
        default:
            return fail(error, QStringLiteral("object %1 has an unsupported marker").arg(i));
        }
        if (extent > available)
            return fail(error, QStringLiteral("object %1 is truncated").arg(i));
        m_objects.push_back(object);
    }
    return true;
}

bool QJBinaryPlistReader::checkReferences(QString *error) const
{
    const quint64 count = m_objects.size();
    for (quint64 i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        if (object.type != Type::Array && object.type != Type::Dict)
            continue;
        // A dictionary of length n has 2n references; the first n are keys.
        const quint64 refs = object.length * (object.type == Type::Dict ? 2 : 1);
        for (quint64 r = 0; r < refs; ++r) {
            const quint64 target = readUnsigned(object.payload + r * quint64(m_refSize), m_refSize);
            if (target >= count)
                return fail(error, QStringLiteral("object %1 refers past the object count").arg(i));
            if (object.type == Type::Dict && r < object.length && m_objects[target].type != Type::String)
                return fail(error, QStringLiteral("object %1 has a key that is not a string").arg(i));
        }
    }
    return true;
}

bool QJBinaryPlistReader::checkNesting(const Limits &limits, QString *error) const
{
    // Depth-first from the root with an explicit stack; each container is
    // finished once (remembering its expanded size when that is limited), so
    // shared sub-objects cost one visit and a reference back into the path is
    // a cycle.
    enum : quint8 { Unvisited, Open, Done };
    std::vector<quint8> state(m_objects.size(), Unvisited);
    const bool countsExpansion = limits.maxExpandedObjects > 0;
    // Every object starts at 1 (itself); a finished container holds 1 plus its children's totals,
    // counting a child once per reference to it.
    std::vector<quint64> expanded(countsExpansion ? m_objects.size() : 0, 1);
    const quint64 expansionCap = quint64(limits.maxExpandedObjects);

    struct Step
    {
        quint32 index;
        quint64 next;
    };
    std::vector<Step> stack;
    auto refsOf = [this](quint32 index) {
        const Object &object = m_objects[index];
        return object.type == Type::Dict ? object.length * 2 : object.type == Type::Array ? object.length : 0;
    };
    auto enter = [&](quint32 index) -> bool {
        if (state[index] == Open)
            return fail(error, QStringLiteral("object %1 contains itself").arg(index));
        if (state[index] == Done || refsOf(index) == 0) {
            state[index] = Done;
            return true;
        }
        // Only containers take a stack place, so maxDepth bounds how many containers are open at
        // once, the root included.
        if (int(stack.size()) >= limits.maxDepth)
            return fail(error, QStringLiteral("containers nest deeper than %1").arg(limits.maxDepth));
        state[index] = Open;
        stack.push_back({index, 0});
        return true;
    };
    if (!enter(m_root))
        return false;
    while (!stack.empty()) {
        Step &step = stack.back();
        const quint32 index = step.index;
        if (step.next < refsOf(index)) {
            const quint32 child = reference(m_objects[index].payload + step.next * quint64(m_refSize));
            // Advanced before enter, which may push onto the stack and so leave step dangling.
            ++step.next;
            if (!enter(child))
                return false;
            continue;
        }
        if (countsExpansion) {
            quint64 total = 1;
            for (quint64 r = 0; r < refsOf(index); ++r) {
                const quint32 child = reference(m_objects[index].payload + r * quint64(m_refSize));
                // Saturating add: once a child's total would pass the cap, total becomes the cap
                // and the sum never overflows. With cap 10 and children of 4 and 7: 1, then 5,
                // then 10, refused.
                total = expanded[child] > expansionCap - total ? expansionCap : total + expanded[child];
            }
            if (total >= expansionCap)
                return fail(error, QStringLiteral("shared objects expand past %1 objects").arg(limits.maxExpandedObjects));
            expanded[index] = total;
        }
        state[index] = Done;
        stack.pop_back();
    }
    return true;
}

bool QJBinaryPlistReader::boolValue(quint32 index) const
{
    return m_objects[index].length != 0;
}

qint64 QJBinaryPlistReader::intValue(quint32 index) const
{
    const Object &object = m_objects[index];
    // A 16-byte integer keeps only its low eight bytes here; intForm tells whether that is exact.
    // Narrower widths are zero-extended, so a one-byte FF reads as 255; eight bytes are taken as
    // two's complement.
    const int width = qMin<int>(object.width, 8);
    return qint64(readUnsigned(object.payload + object.width - quint64(width), width));
}

QJBinaryPlistReader::IntForm QJBinaryPlistReader::intForm(quint32 index) const
{
    const Object &object = m_objects[index];
    if (object.width <= 8)
        return IntForm::Signed;
    const quint64 high = readUnsigned(object.payload, 8);
    const quint64 low = readUnsigned(object.payload + 8, 8);
    const bool lowNegative = (low >> 63) != 0;
    // A zero high half with the low top bit set is a value from 2^63 to 2^64-1, which only fits
    // unsigned.
    if (high == 0)
        return lowNegative ? IntForm::Unsigned : IntForm::Signed;
    // All ones above a negative low half: the sign extended, a signed value.
    if (high == ~quint64(0) && lowNegative)
        return IntForm::Signed;
    return IntForm::TooWide;
}

double QJBinaryPlistReader::realValue(quint32 index) const
{
    const Object &object = m_objects[index];
    // The bits are read big-endian into an integer, then copied into the float's own
    // representation; a 4-byte float widens to double.
    const quint64 bits = readUnsigned(object.payload, object.width);
    if (object.width == 4) {
        const quint32 narrow = quint32(bits);
        float value;
        std::memcpy(&value, &narrow, sizeof value);
        return value;
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString QJBinaryPlistReader::stringValue(quint32 index) const
{
    const Object &object = m_objects[index];
    const char *start = m_bytes.constData() + object.payload;
    if (object.width != 2)
        return QString::fromUtf8(start, qsizetype(object.length));
    QString text(qsizetype(object.length), Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const uchar *>(start);
    QChar *units = text.data();
    for (quint64 i = 0; i < object.length; ++i)
        units[i] = QChar(char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    return text;
}

std::string QJBinaryPlistReader::stringUtf8(quint32 index) const
{
    const Object &object = m_objects[index];
    if (object.width != 2)
        return std::string(m_bytes.constData() + object.payload, object.length);
    return stringValue(index).toStdString();
}

bool QJBinaryPlistReader::narrowString(quint32 index, std::string_view *bytes) const
{
    const Object &object = m_objects[index];
    if (object.width == 2)
        return false;
    *bytes = std::string_view(m_bytes.constData() + object.payload, object.length);
    return true;
}

bool QJBinaryPlistReader::stringEquals(quint32 index, std::string_view utf8) const
{
    std::string_view bytes;
    if (narrowString(index, &bytes))
        return bytes == utf8;
    return stringUtf8(index) == utf8;
}

QByteArray QJBinaryPlistReader::dataValue(quint32 index) const
{
    const Object &object = m_objects[index];
    return m_bytes.mid(qsizetype(object.payload), qsizetype(object.length));
}

quint64 QJBinaryPlistReader::uidValue(quint32 index) const
{
    const Object &object = m_objects[index];
    return readUnsigned(object.payload, object.width);
}

quint32 QJBinaryPlistReader::arrayElement(quint32 index, quint32 position) const
{
    // One reference per element; position is not range-checked here, so it must be below the
    // array's length.
    return reference(m_objects[index].payload + quint64(position) * quint64(m_refSize));
}

quint32 QJBinaryPlistReader::dictKey(quint32 index, quint32 position) const
{
    return reference(m_objects[index].payload + quint64(position) * quint64(m_refSize));
}

quint32 QJBinaryPlistReader::dictValue(quint32 index, quint32 position) const
{
    const Object &object = m_objects[index];
    // Values follow all keys: in a three-entry dictionary with 1-byte references, key 1 is at
    // payload+1 and value 1 at payload+4.
    return reference(object.payload + (object.length + position) * quint64(m_refSize));
}
