#pragma once

#include "QJArchiveClassRegistry.h"
#include "QJArchiveFrameStack.h"
#include "QJArchiveKeyTable.h"
#include "QJArchivedObject.h"
#include "QJBinaryPlistWriter.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QVariant>

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// Writes a graph of values and archived objects in the platform's keyed-archive
// layout: a binary property list with "$archiver", "$version", "$top" (the
// named roots, in encode order) and "$objects" (entry 0 is "$null"). Each
// archived object is written once however often it is referenced, each class
// chain once; keys come out in encode order. A value of none is written as
// "$null". A single-thread object: use it on one thread from start to finish.
class QJKeyedArchiver
{
public:
    explicit QJKeyedArchiver(const QJArchiveClassRegistry &registry = QJArchiveClassRegistry::shared());

    // The platform's "archived data with root object": one root under "root".
    static QByteArray archivedDataWithRootObject(const QVariant &root);

    // Referenced values: strings, numbers and booleans as number objects in
    // "$objects", data, lists, dictionaries, dates, URLs, the null object
    // (QVariant::fromValue(nullptr)), registered value kinds and archived objects.
    void encodeObject(const QVariant &value, QAnyStringView key);
    void encodeObject(const std::shared_ptr<QJArchivedObject> &object, QAnyStringView key);
    // Inline scalars, as the platform's coder writes them.
    void encodeInt32(qint32 value, QAnyStringView key);
    void encodeInt64(qint64 value, QAnyStringView key);
    void encodeBool(bool value, QAnyStringView key);
    void encodeDouble(double value, QAnyStringView key);
    void encodeBytes(const QByteArray &value, QAnyStringView key);

    // For value codecs: an inline list of references, one per value
    // ("NS.objects"), and the paired lists of a dictionary ("NS.keys",
    // "NS.objects"). The platform refuses a whole archive that holds a null
    // inside a collection, so a member without a form is left out (logged and
    // counted), and an empty URL is written as a URL with empty text.
    void encodeReferences(const QVariantList &values, QAnyStringView key);
    void encodeKeyedReferences(const QVariantMap &map, QAnyStringView keysKey, QAnyStringView objectsKey);
    // For kept keys: writes each key not written yet to the current object.
    void encodeCarriedKeys(const QJCarriedKeys &keys);

    // The archive's bytes; the archiver is spent afterwards.
    QByteArray finishEncoding();

    // Values written as none or left out because the archive has no form for
    // them that a reader takes back: no archive form, a date beyond what a
    // reader holds, nesting deeper than a reader follows.
    bool isLossy() const { return m_dropped > 0; }
    int droppedCount() const { return m_dropped; }

private:
    using Ref = QJBinaryPlistWriter::Ref;

    // How a value is written: not at all (a value of none), as a scalar, as
    // an object of its own, or not at all because it has no readable form.
    enum class Form { None, Scalar, Object, Unwritable };
    Form formOf(const QVariant &value, bool member, QString *why) const;
    // The entry of a value, or 0 (the archive's null) for none and for a value
    // without a form, which is logged and counted.
    quint64 encodeValue(const QVariant &value);
    // The entry of a collection member, or none when it is left out.
    std::optional<quint64> encodeMember(const QVariant &value);
    quint64 encodeFormed(Form form, const QVariant &value);
    void drop(const QString &why);
    quint64 encodeArchivedObject(const std::shared_ptr<QJArchivedObject> &object);
    quint64 encodeCodecValue(const QJArchiveValueCodec &codec, const QVariant &value);
    quint64 addScalarEntry(Ref scalar);
    quint64 beginObject();
    void endObject(quint64 uid, const QStringList &chain);
    quint64 classUid(const QStringList &chain);
    Ref carriedRef(const QVariant &carried);
    Ref uidRef(quint64 uid) { return m_writer.addUid(uid); }
    // The archiver's one copy of a key, which the frames' tables view.
    std::string_view keptKey(QAnyStringView key);
    Ref keyRef(std::string_view key);
    // The string of a kept key at a place among an object's keys. Objects of
    // one class come one after another with their keys in the same order, so
    // the key at each place is remembered and mostly found without hashing.
    Ref placedKeyRef(size_t place, std::string_view key);
    void setKey(QAnyStringView key, Ref value);

    const QJArchiveClassRegistry &m_registry;
    QJBinaryPlistWriter m_writer;
    // Each entry of "$objects": the property-list object written for it.
    std::vector<Ref> m_objects;
    // The object being written, innermost last; the first is "$top".
    QJArchiveFrameStack<QJArchiveKeyTable> m_frames;
    std::unordered_map<const QJArchivedObject *, quint64> m_objectUids;
    // Keeps every written object alive, so no address is reused mid-archive.
    std::vector<std::shared_ptr<QJArchivedObject>> m_written;
    // The "$objects" entry of each scalar, by its property-list object (0: none yet).
    std::vector<quint64> m_scalarUids;
    QHash<QString, quint64> m_classUids;
    int m_dropped = 0;
    // Every key written, with its string once it has been added (noKey: not yet,
    // so strings are added in the order the keys are first written out).
    static constexpr Ref noKey = ~Ref(0);
    std::unordered_map<std::string, Ref, QJArchiveKeyTable::Hash, std::equal_to<>> m_keyRefs;
    // The kept text and the string of the key last written at each place.
    std::vector<std::pair<const char *, Ref>> m_placedKeys;
};
