/*
 * Writes values as a keyed archive in a binary property list, in the NSKeyedArchiver layout: every
 * object gets a uid, its index in the $objects array, and its keys become a dictionary ending in a
 * $class reference to a shared class description. Writing an object opens a key frame with
 * beginObject, lets a codec or the object itself add keys to that frame, and closes it with
 * endObject, which turns the frame into a dictionary stored at the reserved uid. formOf sorts each
 * value into none, scalar, object or unwritable; under a key none becomes uid 0, "$null", while in
 * a collection it is left out and logged through drop. Key strings, scalar entries, class
 * descriptions and archived objects are each written once and then referred to again.
 * finishEncoding comes last: it turns the outermost frame into $top and writes the root
 * dictionary.
 */
#include "QJKeyedArchiver.h"

#include "QJArchiveLimits.h"
#include "QJArchivedDate.h"
#include "QJFoundationArchiveCodecs.h"
#include "QJLog.h"

#include <QDateTime>
#include <QUrl>

#include <limits>
#include <optional>

QJKeyedArchiver::QJKeyedArchiver(const QJArchiveClassRegistry &registry)
    : m_registry(registry)
{
    // Uid 0 is always the "$null" string, so a none value is written as a reference to uid 0, and
    // 0 can mark a scalar not yet placed in addScalarEntry.
    m_objects.push_back(m_writer.addString(QStringLiteral("$null")));
    // This outermost frame collects the top-level keys that finishEncoding writes as $top; each
    // object's frame is pushed above it.
    m_frames.push();
}

QByteArray QJKeyedArchiver::archivedDataWithRootObject(const QVariant &root)
{
    QJKeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.finishEncoding();
}

std::string_view QJKeyedArchiver::keptKey(QAnyStringView key)
{
    // Keys are interned: the returned view points into the stored map key, so equal texts share
    // one address, which placedKeyRef relies on. A new key holds noKey until keyRef first writes
    // its string.
    const auto keep = [this](auto bytes) -> std::string_view {
        auto found = m_keyRefs.find(std::string_view(bytes));
        if (found == m_keyRefs.end())
            found = m_keyRefs.emplace(std::string(bytes), noKey).first;
        return found->first;
    };
    return key.visit([&](auto view) -> std::string_view {
        // UTF-8 views are taken as their bytes; views in the other encodings are converted by
        // QJArchiveKeyTable::keyBytes first.
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            return keep(std::string_view(view.data(), size_t(view.size())));
        else
            return keep(QJArchiveKeyTable::keyBytes(view));
    });
}

QJKeyedArchiver::Ref QJKeyedArchiver::keyRef(std::string_view key)
{
    auto found = m_keyRefs.find(key);
    if (found == m_keyRefs.end())
        found = m_keyRefs.emplace(std::string(key), noKey).first;
    // A key's string enters the property list only when a dictionary first uses it, so keys kept
    // but never written add nothing to the output.
    if (found->second == noKey)
        found->second = m_writer.addString(QString::fromUtf8(key.data(), qsizetype(key.size())));
    return found->second;
}

QJKeyedArchiver::Ref QJKeyedArchiver::placedKeyRef(size_t place, std::string_view key)
{
    // A key is kept once, so the same text at the same place is the same key.
    if (place < m_placedKeys.size() && m_placedKeys[place].first == key.data())
        return m_placedKeys[place].second;
    const Ref ref = keyRef(key);
    // The cache grows to the widest frame seen; the gaps hold a null pointer, which no kept key's
    // data matches.
    if (place >= m_placedKeys.size())
        m_placedKeys.resize(place + 1, {nullptr, noKey});
    m_placedKeys[place] = {key.data(), ref};
    return ref;
}

void QJKeyedArchiver::setKey(QAnyStringView key, Ref value)
{
    // Keys go into the innermost open frame: the object being written, or the top frame when no
    // object is open.
    m_frames.back().insertView(keptKey(key), value);
}

void QJKeyedArchiver::encodeObject(const QVariant &value, QAnyStringView key)
{
    // A value that is none or cannot be written yields uid 0, so the key still appears, referring
    // to "$null".
    setKey(key, uidRef(encodeValue(value)));
}

void QJKeyedArchiver::encodeObject(const std::shared_ptr<QJArchivedObject> &object, QAnyStringView key)
{
    encodeObject(QJArchivedObject::toVariant(object), key);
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
    for (const QVariant &value : values) {
        // Members that are none or cannot be written are logged and left out, so the array can be
        // shorter than values.
        if (const auto uid = encodeMember(value))
            refs.push_back(uidRef(*uid));
    }
    setKey(key, m_writer.addArray(std::move(refs)));
}

void QJKeyedArchiver::encodeKeyedReferences(const QVariantMap &map, QAnyStringView keysKey, QAnyStringView objectsKey)
{
    // Every key is written before the first value, as the platform does, so the
    // pairs left out are known first. Values of one dictionary are written at
    // the same depth, so a form found here still holds when the value is written.
    std::vector<std::pair<QString, Form>> kept;
    kept.reserve(size_t(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QString why;
        const Form form = formOf(it.value(), true, &why);
        if (form == Form::None || form == Form::Unwritable)
            drop(QStringLiteral("dictionary key \"%1\": %2").arg(it.key(), why));
        else
            kept.emplace_back(it.key(), form);
    }
    std::vector<Ref> keys;
    keys.reserve(kept.size());
    for (const auto &[name, form] : kept)
        keys.push_back(uidRef(addScalarEntry(m_writer.addString(name))));
    setKey(keysKey, m_writer.addArray(std::move(keys)));
    std::vector<Ref> values;
    values.reserve(kept.size());
    for (const auto &[name, form] : kept)
        values.push_back(uidRef(encodeFormed(form, map.value(name))));
    setKey(objectsKey, m_writer.addArray(std::move(values)));
}

void QJKeyedArchiver::encodeCarriedKeys(const QJCarriedKeys &keys)
{
    for (const auto &[key, value] : keys) {
        // The frame stays put while the value's own objects are written.
        QJArchiveKeyTable &frame = m_frames.back();
        const std::string_view name = keptKey(key);
        // Keys the object wrote itself in encodeWithCoder win: a carried key of the same name is
        // skipped.
        if (!frame.find(name)) {
            const Ref ref = carriedRef(value);
            frame.insertView(name, ref);
        }
    }
}

namespace {

// The kinds scalarRef writes (a null string or null data aside).
bool isScalarKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

// The property-list scalar of a plain value, or none for other kinds. A null
// string or null data is none: it stands for the archive's null.
std::optional<QJBinaryPlistWriter::Ref> scalarRef(QJBinaryPlistWriter &writer, const QVariant &value)
{
    if (!isScalarKind(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return writer.addBool(value.toBool());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // The unsigned 64-bit kinds take the unsigned writer so values above the signed range keep
        // their value; the narrower unsigned kinds fit in toLongLong.
        return writer.addUnsignedInt(value.toULongLong());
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
        // The signed and the narrower unsigned integers.
        return writer.addInt(value.toLongLong());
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

constexpr const char *noneInCollection = "a value of none has no place in a collection";

} // namespace

QJKeyedArchiver::Form QJKeyedArchiver::formOf(const QVariant &value, bool member, QString *why) const
{
    // An empty URL under a key is none, but as a collection member it goes on to the URL's codec
    // and is kept.
    const bool emptyUrl = value.typeId() == QMetaType::QUrl && value.toUrl().isEmpty();
    // Only a collection member of none is worth a word: under a key it is the archive's null.
    if (isNone(value) && !(member && emptyUrl)) {
        if (member)
            *why = QString::fromLatin1(noneInCollection);
        return Form::None;
    }
    if (isScalarKind(value))
        return Form::Scalar;
    // A null object pointer is none; an object that already has a uid is only referred to again,
    // so neither the codec lookup nor the depth check applies to it.
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<QJArchivedObject>>()) {
        const auto object = value.value<std::shared_ptr<QJArchivedObject>>();
        if (!object) {
            if (member)
                *why = QString::fromLatin1(noneInCollection);
            return Form::None;
        }
        // An object written before is only referred to again.
        if (m_objectUids.count(object.get()))
            return Form::Object;
    } else if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantHash) {
        // String lists and variant hashes skip this lookup: encodeFormed turns them into a list or
        // a map first.
        const QJArchiveValueCodec *codec = m_registry.codecForType(value.metaType());
        if (!codec) {
            *why = QStringLiteral("no archive form for a value of type %1").arg(QString::fromLatin1(value.typeName()));
            return Form::Unwritable;
        }
        if (codec->canEncode && !codec->canEncode(value)) {
            *why = QStringLiteral("this %1 has no form a reader takes back").arg(codec->kind);
            return Form::Unwritable;
        }
    }
    // A reader follows references only so deep; what lies below is refused
    // here already, so every archive written reads back.
    const int maxDepth = QJArchiveLimits::documentDefaults().maxDepth;
    // m_frames holds the top frame plus one per open object, so with a limit of 2 a value is
    // refused once two objects are open: 3 - 1 >= 2. Scalars returned above, as they open no
    // frame.
    if (qsizetype(m_frames.size()) - 1 >= maxDepth) {
        *why = QStringLiteral("a value nests deeper than %1").arg(maxDepth);
        return Form::Unwritable;
    }
    return Form::Object;
}

void QJKeyedArchiver::drop(const QString &why)
{
    // Each value left out is counted in m_dropped and logged under "archive".
    ++m_dropped;
    QJLog::log("archive", QStringLiteral("left out: %1").arg(why));
}

quint64 QJKeyedArchiver::encodeValue(const QVariant &value)
{
    QString why;
    const Form form = formOf(value, false, &why);
    // Under a key only an unwritable value is logged; none is the archive's null and becomes uid 0
    // without a word.
    if (form == Form::Unwritable)
        drop(why);
    return encodeFormed(form, value);
}

std::optional<quint64> QJKeyedArchiver::encodeMember(const QVariant &value)
{
    QString why;
    const Form form = formOf(value, true, &why);
    if (form == Form::None || form == Form::Unwritable) {
        drop(why);
        return std::nullopt;
    }
    return encodeFormed(form, value);
}

quint64 QJKeyedArchiver::encodeFormed(Form form, const QVariant &value)
{
    switch (form) {
    case Form::None:
    case Form::Unwritable:
        return 0;
    case Form::Scalar:
        // The Scalar form means a kind scalarRef writes and, since isNone excludes null text,
        // never null text, so the optional holds a value here.
        return addScalarEntry(*scalarRef(m_writer, value));
    case Form::Object:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QStringList:
        // Converted and written again with the same form, so a string list is archived as a list
        // and a hash as a dictionary.
        return encodeFormed(form, QVariant(QVariantList(value.toList())));
    case QMetaType::QVariantHash:
        return encodeFormed(form, QVariant(value.toMap()));
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<QJArchivedObject>>())
        return encodeArchivedObject(value.value<std::shared_ptr<QJArchivedObject>>());
    return encodeCodecValue(*m_registry.codecForType(value.metaType()), value);
}

quint64 QJKeyedArchiver::addScalarEntry(Ref scalar)
{
    // The table is indexed by the writer's ref and grows by half its size again to keep resizing
    // rare: ref 10 with 4 slots grows it to 13.
    if (scalar >= m_scalarUids.size())
        m_scalarUids.resize(size_t(scalar) + 1 + m_scalarUids.size() / 2, 0);
    quint64 &uid = m_scalarUids[scalar];
    // 0 marks a scalar not yet in $objects; uid 0 is "$null" and never a scalar's, and the same
    // ref keeps returning the uid given here.
    if (uid == 0) {
        uid = m_objects.size();
        m_objects.push_back(scalar);
    }
    return uid;
}

quint64 QJKeyedArchiver::beginObject()
{
    // The placeholder reserves this object's uid before its members are written, so nested objects
    // take later uids; endObject fills it in.
    m_objects.push_back(0);
    m_frames.push();
    return m_objects.size() - 1;
}

void QJKeyedArchiver::endObject(quint64 uid, const QStringList &chain)
{
    // The class description is written first, as its uid is needed for the $class value.
    const Ref classRef = uidRef(classUid(chain));
    const QJArchiveKeyTable &frame = m_frames.back();
    std::vector<Ref> keys;
    std::vector<Ref> values;
    keys.reserve(frame.entries().size() + 1);
    values.reserve(frame.entries().size() + 1);
    for (size_t i = 0; i < frame.entries().size(); ++i) {
        const QJArchiveKeyTable::Entry &entry = frame.entries()[i];
        // Key refs are cached by position in the frame, so objects that write the same keys in the
        // same order skip the map lookup.
        keys.push_back(placedKeyRef(i, entry.key));
        values.push_back(entry.value);
    }
    // $class always comes after every key the object wrote.
    keys.push_back(keyRef("$class"));
    values.push_back(classRef);
    // Keys and values are already copied out, so the frame can be popped before the dictionary is
    // made.
    m_frames.pop();
    const Ref dict = m_writer.reserve();
    m_writer.setDict(dict, std::move(keys), std::move(values));
    m_objects[uid] = dict;
}

quint64 QJKeyedArchiver::classUid(const QStringList &chain)
{
    // Joined with a NUL character so the chains ["ab","c"] and ["a","bc"] get different memo keys;
    // each distinct chain's description is written once.
    const QString memoKey = chain.join(QChar(0));
    const auto found = m_classUids.constFind(memoKey);
    if (found != m_classUids.constEnd())
        return found.value();
    std::vector<Ref> names;
    for (const QString &name : chain)
        names.push_back(m_writer.addString(name));
    const Ref dict = m_writer.reserve();
    // The values are added before the keys, the order archives have always
    // been written in (spelled out: the order of a call's arguments is the
    // compiler's choice).
    const Ref className = m_writer.addString(chain.value(0));
    // chain.value(0) gives an empty string for an empty chain.
    const Ref classes = m_writer.addArray(std::move(names));
    m_writer.setDict(dict, {keyRef("$classname"), keyRef("$classes")}, {className, classes});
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
    const auto found = m_objectUids.find(object.get());
    if (found != m_objectUids.end())
        return found->second;
    const quint64 uid = beginObject();
    // The uid is recorded before encodeWithCoder runs, so an object reached again through its own
    // members is referred to by that uid instead of being written a second time.
    m_objectUids.emplace(object.get(), uid);
    // m_written keeps a shared pointer, so the address used as the map key is not freed and handed
    // to another object while archiving.
    m_written.push_back(object);
    object->encodeWithCoder(*this);
    // Carried keys go into the same frame after the object's own keys.
    encodeCarriedKeys(object->carriedKeys());
    endObject(uid, object->archivedClassChain().isEmpty() ? object->classChain() : object->archivedClassChain());
    return uid;
}

QJKeyedArchiver::Ref QJKeyedArchiver::carriedRef(const QVariant &carried)
{
    // Carried values are written inline in the object's dictionary; an explicit reference is
    // instead written as an object and referred to by uid.
    if (carried.metaType() == QMetaType::fromType<QJArchiveReference>())
        return uidRef(encodeValue(carried.value<QJArchiveReference>().target));
    if (const auto scalar = scalarRef(m_writer, carried))
        return *scalar;
    // An inline date kept exactly stays inline.
    if (carried.metaType() == QMetaType::fromType<QJArchivedDate>())
        return m_writer.addDate(carried.value<QJArchivedDate>().referenceSeconds);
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
        if (!carried.toDateTime().isValid())
            return uidRef(0);
        return m_writer.addDate(QJFoundationArchiveCodecs::referenceSeconds(carried.toDateTime()));
    default:
        // An empty text kept inline, or a value that has no inline form.
        if (isNullText(carried))
            return carried.typeId() == QMetaType::QString ? m_writer.addString(QString()) : m_writer.addData({});
        // Anything else with no inline form is written as an object and referred to by its uid.
        return uidRef(encodeValue(carried));
    }
}

QByteArray QJKeyedArchiver::finishEncoding()
{
    // The outermost frame is read here, so every object must already be closed.
    QJArchiveKeyTable &top = m_frames.front();
    std::vector<Ref> topKeys;
    std::vector<Ref> topValues;
    for (const QJArchiveKeyTable::Entry &entry : top.entries()) {
        // keyRef rather than placedKeyRef: the top frame is written once, so a positional cache
        // would gain nothing.
        topKeys.push_back(keyRef(entry.key));
        topValues.push_back(entry.value);
    }
    const Ref topDict = m_writer.reserve();
    m_writer.setDict(topDict, std::move(topKeys), std::move(topValues));
    // Added after every object is written, so m_objects holds the final dictionary refs rather
    // than the 0 placeholders.
    const Ref objects = m_writer.addArray(m_objects);
    const Ref root = m_writer.reserve();
    // Values before keys, as for the class descriptions.
    const Ref version = m_writer.addInt(100000);
    const Ref archiver = m_writer.addString(QStringLiteral("NSKeyedArchiver"));
    m_writer.setDict(root, {keyRef("$version"), keyRef("$archiver"), keyRef("$top"), keyRef("$objects")},
                     {version, archiver, topDict, objects});
    return m_writer.finish(root);
}
