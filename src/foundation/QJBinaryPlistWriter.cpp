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

void QJBinaryPlistWriter::appendInt(QByteArray &out, quint64 value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void QJBinaryPlistWriter::appendMarker(QByteArray &out, int type, quint64 length)
{
    if (length < 15) {
        out.append(char(type | int(length)));
        return;
    }
    out.append(char(type | 0x0F));
    const int width = widthFor(length);
    out.append(char(0x10 | log2Width(width)));
    appendInt(out, length, width);
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addScalar(QByteArray encoded)
{
    const auto found = m_scalars.constFind(encoded);
    if (found != m_scalars.constEnd())
        return found.value();
    const Ref ref = Ref(m_objects.size());
    m_scalars.insert(encoded, ref);
    m_objects.push_back({0, std::move(encoded), {}});
    return ref;
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addBool(bool value)
{
    return addScalar(QByteArray(1, char(value ? 0x09 : 0x08)));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addInt(qint64 value)
{
    // One, two and four bytes hold unsigned values; eight bytes are signed.
    const int width = value < 0 ? 8 : widthFor(quint64(value));
    QByteArray out;
    out.append(char(0x10 | log2Width(width)));
    appendInt(out, quint64(value), width);
    return addScalar(std::move(out));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addEightByteReal(int marker, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(1, char(marker));
    appendInt(out, bits, 8);
    return addScalar(std::move(out));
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
    QByteArray out;
    if (ascii) {
        appendMarker(out, 0x50, quint64(value.size()));
        out.append(value.toLatin1());
    } else {
        appendMarker(out, 0x60, quint64(value.size()));
        for (const QChar c : value)
            appendInt(out, c.unicode(), 2);
    }
    return addScalar(std::move(out));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addData(const QByteArray &value)
{
    QByteArray out;
    appendMarker(out, 0x40, quint64(value.size()));
    out.append(value);
    return addScalar(std::move(out));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::addUid(quint64 value)
{
    const int width = widthFor(value);
    QByteArray out(1, char(0x80 | (width - 1)));
    appendInt(out, value, width);
    return addScalar(std::move(out));
}

QJBinaryPlistWriter::Ref QJBinaryPlistWriter::reserve()
{
    m_objects.push_back({0xA0, {}, {}});
    return Ref(m_objects.size() - 1);
}

void QJBinaryPlistWriter::setArray(Ref container, std::vector<Ref> elements)
{
    m_objects[container].container = 0xA0;
    m_objects[container].refs = std::move(elements);
}

void QJBinaryPlistWriter::setDict(Ref container, std::vector<Ref> keys, std::vector<Ref> values)
{
    Object &object = m_objects[container];
    object.container = 0xD0;
    object.refs = std::move(keys);
    object.refs.insert(object.refs.end(), values.begin(), values.end());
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
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (const Object &object : m_objects) {
        offsets.push_back(quint64(out.size()));
        if (!object.container) {
            out.append(object.scalar);
            continue;
        }
        const quint64 entries = object.container == 0xD0 ? object.refs.size() / 2 : object.refs.size();
        appendMarker(out, object.container, entries);
        for (const Ref ref : object.refs)
            appendInt(out, ref, refSize);
    }
    const quint64 offsetTable = quint64(out.size());
    const int offsetSize = widthFor(offsetTable);
    for (const quint64 offset : offsets)
        appendInt(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendInt(out, m_objects.size(), 8);
    appendInt(out, root, 8);
    appendInt(out, offsetTable, 8);
    return out;
}
