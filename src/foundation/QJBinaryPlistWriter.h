#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_set>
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
    // Values above the signed eight-byte range take sixteen bytes, the high
    // eight zero, as the platform writes them.
    Ref addUnsignedInt(quint64 value);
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

    QJBinaryPlistWriter() = default;
    QJBinaryPlistWriter(const QJBinaryPlistWriter &) = delete;
    QJBinaryPlistWriter &operator=(const QJBinaryPlistWriter &) = delete;

private:
    // A scalar's encoded bytes sit in m_scalarBytes; a container's members in
    // m_containers.
    struct Object
    {
        // Marker of a container (0xA0 or 0xD0), or 0 for an encoded scalar.
        quint8 container = 0;
        quint32 index = 0;
        quint32 length = 0;
    };

    // Finds a scalar by its encoded bytes without copying them.
    struct ScalarHash
    {
        using is_transparent = void;
        const QJBinaryPlistWriter *writer;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>()(bytes); }
        size_t operator()(Ref ref) const { return (*this)(writer->scalarBytes(ref)); }
    };
    struct ScalarEqual
    {
        using is_transparent = void;
        const QJBinaryPlistWriter *writer;
        template <class A, class B>
        bool operator()(const A &a, const B &b) const { return view(a) == view(b); }
        std::string_view view(std::string_view bytes) const { return bytes; }
        std::string_view view(Ref ref) const { return writer->scalarBytes(ref); }
    };

    Ref addScalar(size_t start);
    Ref addEightByteReal(int marker, double value);
    std::string_view scalarBytes(Ref ref) const
    {
        return std::string_view(m_scalarBytes).substr(m_objects[ref].index, m_objects[ref].length);
    }

    std::vector<Object> m_objects;
    std::string m_scalarBytes;
    std::vector<std::vector<Ref>> m_containers;
    // The object of each uid added so far, by its value (noUid: not yet). An
    // archive refers to its entries by uid over and over, and uids are small
    // and dense, so they skip the hashing every other scalar goes through.
    static constexpr Ref noUid = ~Ref(0);
    std::vector<Ref> m_uidRefs;
    std::unordered_set<Ref, ScalarHash, ScalarEqual> m_scalars{64, ScalarHash{this}, ScalarEqual{this}};
};
