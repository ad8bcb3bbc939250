#include "QJKeyedArchiver.h"

#include "QJFoundationArchiveCodecs.h"
#include "QJLog.h"

#include <QDateTime>
#include <QUrl>

#include <limits>
#include <optional>

QJKeyedArchiver::QJKeyedArchiver(const QJArchiveClassRegistry &registry)
    : m_registry(registry)
{
    m_objects.push_back(m_writer.addString(QStringLiteral("$null")));
    m_frames.emplace_back();
}

QByteArray QJKeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    QJKeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.finishEncoding();
}

QJKeyedArchiver::Ref QJKeyedArchiver::keyRef(const std::string &key)
{
    const auto found = m_keyRefs.find(key);
    if (found != m_keyRefs.end())
        return found->second;
    const Ref ref = m_writer.addString(QString::fromStdString(key));
    m_keyRefs.emplace(key, ref);
    return ref;
}

void QJKeyedArchiver::setKey(QAnyStringView key, Ref value)
{
    m_frames.back().insert(QJArchiveKeyTable::keyBytes(key), value);
}

void QJKeyedArchiver::encodeObject(const QVariant &value, QAnyStringView key)
{
    setKey(key, uidRef(encodeValue(value)));
}

void QJKeyedArchiver::encodeObject(const std::shared_ptr<QJArchivedObject> &object, QAnyStringView key)
{
    setKey(key, uidRef(encodeArchivedObject(object)));
}

void QJKeyedArchiver::encodeInt32(qint32 value, QAnyStringView key)
{
    setKey(key, m_writer.addInt(value));
}

void QJKeyedArchiver::encodeInt64(qint64 value, QAnyStringView key)
{
    setKey(key, m_writer.addInt(value));
}

void QJKeyedArchiver::encodeBool(bool value, QAnyStringView key)
{
    setKey(key, m_writer.addBool(value));
}

void QJKeyedArchiver::encodeDouble(double value, QAnyStringView key)
{
    setKey(key, m_writer.addReal(value));
}

void QJKeyedArchiver::encodeBytes(const QByteArray &value, QAnyStringView key)
{
    setKey(key, m_writer.addData(value));
}

void QJKeyedArchiver::encodeReferences(const QVariantList &values, QAnyStringView key)
{
    std::vector<Ref> refs;
    refs.reserve(size_t(values.size()));
    for (const QVariant &value : values)
        refs.push_back(uidRef(encodeValue(value)));
    setKey(key, m_writer.addArray(std::move(refs)));
}

void QJKeyedArchiver::encodeCarriedKeys(const QJCarriedKeys &keys)
{
    for (const auto &[key, value] : keys) {
        QJArchiveKeyTable &frame = m_frames.back();
        std::string name = key.toStdString();
        if (!frame.find(name)) {
            const Ref ref = carriedRef(value);
            frame.insert(std::move(name), ref);
        }
    }
}

namespace {

// The property-list scalar of a plain value, or none for other kinds. A null
// string or null data is none: it stands for the archive's null.
std::optional<QJBinaryPlistWriter::Ref> scalarRef(QJBinaryPlistWriter &writer, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return writer.addBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return writer.addInt(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return writer.addInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return writer.addReal(value.toDouble());
    case QMetaType::QString:
        if (value.toString().isNull())
            return std::nullopt;
        return writer.addString(value.toString());
    case QMetaType::QByteArray:
        if (value.toByteArray().isNull())
            return std::nullopt;
        return writer.addData(value.toByteArray());
    default:
        return std::nullopt;
    }
}

bool isNullText(const QVariant &value)
{
    return (value.typeId() == QMetaType::QString && value.toString().isNull())
           || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull());
}

// Values that stand for none and are written as "$null".
bool isNone(const QVariant &value)
{
    return !value.isValid() || isNullText(value) || (value.typeId() == QMetaType::QDateTime && !value.toDateTime().isValid())
           || (value.typeId() == QMetaType::QUrl && value.toUrl().isEmpty());
}

} // namespace

quint64 QJKeyedArchiver::encodeValue(const QVariant &value)
{
    if (isNone(value))
        return 0;
    if (const auto scalar = scalarRef(m_writer, value))
        return addScalarEntry(*scalar);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return encodeValue(QVariant(QVariantList(value.toList())));
    case QMetaType::QVariantHash:
        return encodeValue(QVariant(value.toMap()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<QJArchivedObject>>())
        return encodeArchivedObject(value.value<std::shared_ptr<QJArchivedObject>>());
    if (const QJArchiveValueCodec *codec = m_registry.codecForType(value.metaType()))
        return encodeCodecValue(*codec, value);
    QJLog::log("archive", QStringLiteral("no archive form for a value of type %1").arg(QString::fromLatin1(value.typeName())));
    return 0;
}

quint64 QJKeyedArchiver::addScalarEntry(Ref scalar)
{
    if (scalar >= m_scalarUids.size())
        m_scalarUids.resize(size_t(scalar) + 1 + m_scalarUids.size() / 2, 0);
    quint64 &uid = m_scalarUids[scalar];
    if (uid == 0) {
        uid = m_objects.size();
        m_objects.push_back(scalar);
    }
    return uid;
}

quint64 QJKeyedArchiver::beginObject()
{
    m_objects.push_back(0);
    m_frames.emplace_back();
    return m_objects.size() - 1;
}

void QJKeyedArchiver::endObject(quint64 uid, const QStringList &chain)
{
    const Ref classRef = uidRef(classUid(chain));
    QJArchiveKeyTable frame = std::move(m_frames.back());
    m_frames.pop_back();
    std::vector<Ref> keys;
    std::vector<Ref> values;
    keys.reserve(frame.entries().size() + 1);
    values.reserve(frame.entries().size() + 1);
    for (const QJArchiveKeyTable::Entry &entry : frame.entries()) {
        keys.push_back(keyRef(entry.key));
        values.push_back(entry.value);
    }
    keys.push_back(keyRef("$class"));
    values.push_back(classRef);
    const Ref dict = m_writer.reserve();
    m_writer.setDict(dict, std::move(keys), std::move(values));
    m_objects[uid] = dict;
}

quint64 QJKeyedArchiver::classUid(const QStringList &chain)
{
    const QString memoKey = chain.join(QChar(0));
    const auto found = m_classUids.constFind(memoKey);
    if (found != m_classUids.constEnd())
        return found.value();
    std::vector<Ref> names;
    for (const QString &name : chain)
        names.push_back(m_writer.addString(name));
    const Ref dict = m_writer.reserve();
    m_writer.setDict(dict, {keyRef("$classname"), keyRef("$classes")},
                     {m_writer.addString(chain.value(0)), m_writer.addArray(std::move(names))});
    const quint64 uid = m_objects.size();
    m_objects.push_back(dict);
    m_classUids.insert(memoKey, uid);
    return uid;
}

quint64 QJKeyedArchiver::encodeCodecValue(const QJArchiveValueCodec &codec, const QVariant &value)
{
    const quint64 uid = beginObject();
    codec.encode(value, *this);
    endObject(uid, codec.writeChain);
    return uid;
}

quint64 QJKeyedArchiver::encodeArchivedObject(const std::shared_ptr<QJArchivedObject> &object)
{
    if (!object)
        return 0;
    const auto found = m_objectUids.find(object.get());
    if (found != m_objectUids.end())
        return found->second;
    const quint64 uid = beginObject();
    m_objectUids.emplace(object.get(), uid);
    m_written.push_back(object);
    object->encodeWithCoder(*this);
    encodeCarriedKeys(object->carriedKeys());
    endObject(uid, object->archivedClassChain().isEmpty() ? object->classChain() : object->archivedClassChain());
    return uid;
}

QJKeyedArchiver::Ref QJKeyedArchiver::carriedRef(const QVariant &carried)
{
    if (carried.metaType() == QMetaType::fromType<QJArchiveReference>())
        return uidRef(encodeValue(carried.value<QJArchiveReference>().target));
    if (const auto scalar = scalarRef(m_writer, carried))
        return *scalar;
    switch (carried.typeId()) {
    case QMetaType::QVariantList: {
        std::vector<Ref> elements;
        for (const QVariant &element : carried.toList())
            elements.push_back(carriedRef(element));
        return m_writer.addArray(std::move(elements));
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = carried.toMap();
        std::vector<Ref> keys;
        std::vector<Ref> values;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            keys.push_back(m_writer.addString(it.key()));
            values.push_back(carriedRef(it.value()));
        }
        const Ref dict = m_writer.reserve();
        m_writer.setDict(dict, std::move(keys), std::move(values));
        return dict;
    }
    case QMetaType::QDateTime:
        return m_writer.addDate(QJFoundationArchiveCodecs::referenceSeconds(carried.toDateTime()));
    default:
        // An empty text kept inline, or a value that has no inline form.
        if (isNullText(carried))
            return carried.typeId() == QMetaType::QString ? m_writer.addString(QString()) : m_writer.addData({});
        return uidRef(encodeValue(carried));
    }
}

QByteArray QJKeyedArchiver::finishEncoding()
{
    QJArchiveKeyTable &top = m_frames.front();
    std::vector<Ref> topKeys;
    std::vector<Ref> topValues;
    for (const QJArchiveKeyTable::Entry &entry : top.entries()) {
        topKeys.push_back(keyRef(entry.key));
        topValues.push_back(entry.value);
    }
    const Ref topDict = m_writer.reserve();
    m_writer.setDict(topDict, std::move(topKeys), std::move(topValues));
    const Ref objects = m_writer.addArray(m_objects);
    const Ref root = m_writer.reserve();
    m_writer.setDict(root, {keyRef("$version"), keyRef("$archiver"), keyRef("$top"), keyRef("$objects")},
                     {m_writer.addInt(100000), m_writer.addString(QStringLiteral("NSKeyedArchiver")), topDict, objects});
    return m_writer.finish(root);
}
