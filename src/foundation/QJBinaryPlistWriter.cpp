#include "QJBinaryPlistWriter.h"

#include <cstring>

namespace {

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
    const std::string_view encoded = std::string_view(m_scalarBytes).substr(start);
    const auto found = m_scalars.find(encoded);
    if (found != m_scalars.end()) {
        m_scalarBytes.resize(start);
        return *found;
    }
    const Ref ref = Ref(m_objects.size());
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
    const size_t start = m_scalarBytes.size();
    m_scalarBytes.push_back(char(0x10 | log2Width(width)));
    appendInt(m_scalarBytes, quint64(value), width);
    return addScalar(start);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addEightByteReal(int marker, double value)
{
    quint64 bits;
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
    const bool cacheable = value < (quint64(1) << 24);
    if (cacheable && value < m_uidRefs.size() && m_uidRefs[value] != noUid)
        return m_uidRefs[value];
    const int width = widthFor(value);
    const size_t start = m_scalarBytes.size();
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
    const int refSize = widthFor(m_objects.size());
    // Written straight into the answer: the archive is never copied whole.
    QByteArray out("bplist00");
    size_t members = 0;
    for (const std::vector<Ref> &refs : m_containers)
        members += refs.size();
    // Every byte: scalars, container markers (at most ten bytes) and members,
    // the offset table (at most eight bytes an object) and the trailer.
    out.reserve(qsizetype(8 + m_scalarBytes.size() + m_containers.size() * 10 + members * size_t(refSize)
                          + m_objects.size() * 8 + 32));
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (Ref ref = 0; ref < m_objects.size(); ++ref) {
        const Object &object = m_objects[ref];
        offsets.push_back(quint64(out.size()));
        if (!object.container) {
            const std::string_view bytes = scalarBytes(ref);
            out.append(bytes.data(), qsizetype(bytes.size()));
            continue;
        }
        const std::vector<Ref> &refs = m_containers[object.index];
        const quint64 entries = object.container == 0xD0 ? refs.size() / 2 : refs.size();
        appendMarker(out, object.container, entries);
        for (const Ref member : refs)
            appendInt(out, member, refSize);
    }
    const quint64 offsetTable = quint64(out.size());
    const int offsetSize = widthFor(offsetTable);
    for (const quint64 offset : offsets)
        appendInt(out, offset, offsetSize);
    out.append(6, '\0');
    out.push_back(char(offsetSize));
    out.push_back(char(refSize));
    appendInt(out, m_objects.size(), 8);
    appendInt(out, root, 8);
    appendInt(out, offsetTable, 8);
    return out;
}
