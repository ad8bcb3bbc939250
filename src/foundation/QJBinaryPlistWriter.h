#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// Writes a binary property list ("bplist00") from a flat table of objects.
// Scalars are added once per distinct value (a true and a 1, or 0.0 and -0.0,
// stay distinct); containers name their members by object number and may refer
// forwards. Strings are written as UTF-16 whenever they are not plain ASCII, so
// U+0000 and unpaired surrogates are kept. The whole write is linear in the
// number of objects.
class QJBinaryPlistWriter
{
public:
    using Ref = quint32;

    Ref addBool(bool value);
    Ref addInt(qint64 value);
    Ref addReal(double value);
    // Seconds from 2001-01-01 UTC.
    Ref addDate(double seconds);
    Ref addString(const QString &value);
    Ref addData(const QByteArray &value);
    Ref addUid(quint64 value);

    // A container whose members are set later (members may be added after it).
    Ref reserve();
    void setArray(Ref container, std::vector<Ref> elements);
    void setDict(Ref container, std::vector<Ref> keys, std::vector<Ref> values);
    Ref addArray(std::vector<Ref> elements);

    QByteArray finish(Ref root) const;

private:
    struct Object
    {
        // Marker of a container (0xA0 or 0xD0), or 0 for an encoded scalar.
        quint8 container = 0;
        QByteArray scalar;
        std::vector<Ref> refs;
    };

    Ref addScalar(QByteArray encoded);
    Ref addEightByteReal(int marker, double value);
    static void appendMarker(QByteArray &out, int type, quint64 length);
    static void appendInt(QByteArray &out, quint64 value, int width);

    std::vector<Object> m_objects;
    QHash<QByteArray, Ref> m_scalars;
};
