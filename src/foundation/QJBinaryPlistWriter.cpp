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

} // namespace

void QJBinaryPlistWriter::appendInt(std::string &out, quint64 value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void QJBinaryPlistWriter::appendMarker(std::string &out, int type, quint64 length)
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

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addScalar(std::string_view encoded)
{
    const auto found = m_scalars.find(encoded);
    if (found != m_scalars.end())
        return *found;
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back({0, quint32(m_scalarBytes.size()), quint32(encoded.size())});
    m_scalarBytes.append(encoded);
    m_scalars.insert(ref);
    return ref;
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addBool(bool value)
{
    return addScalar(value ? std::string_view("\x09", 1) : std::string_view("\x08", 1));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addInt(qint64 value)
{
    // One, two and four bytes hold unsigned values; eight bytes are signed.
    const int width = value < 0 ? 8 : widthFor(quint64(value));
    std::string out(1, char(0x10 | log2Width(width)));
    appendInt(out, quint64(value), width);
    return addScalar(out);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addEightByteReal(int marker, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out(1, char(marker));
    appendInt(out, bits, 8);
    return addScalar(out);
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
    std::string out;
    if (ascii) {
        appendMarker(out, 0x50, quint64(value.size()));
        out.reserve(out.size() + size_t(value.size()));
        for (const QChar c : value)
            out.push_back(char(c.unicode()));
    } else {
        appendMarker(out, 0x60, quint64(value.size()));
        for (const QChar c : value)
            appendInt(out, c.unicode(), 2);
    }
    return addScalar(out);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addData(const QByteArray &value)
{
    std::string out;
    appendMarker(out, 0x40, quint64(value.size()));
    out.append(value.constData(), size_t(value.size()));
    return addScalar(out);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addUid(quint64 value)
{
    const int width = widthFor(value);
    std::string out(1, char(0x80 | (width - 1)));
    appendInt(out, value, width);
    return addScalar(out);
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
    std::string out("bplist00");
    out.reserve(m_scalarBytes.size() + m_objects.size() * 8);
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (Ref ref = 0; ref < m_objects.size(); ++ref) {
        const Object &object = m_objects[ref];
        offsets.push_back(quint64(out.size()));
        if (!object.container) {
            out.append(scalarBytes(ref));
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
    return QByteArray(out.data(), qsizetype(out.size()));
}
