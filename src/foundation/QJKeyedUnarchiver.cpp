/*
 * Reads a binary property list in the platform's keyed-archive layout and rebuilds the values and
 * objects it holds. Opening checks the size, refuses XML, checks the "$archiver", "$top" and
 * "$objects" entries, and makes "$top" the first frame. Each frame is the key table of one object
 * dictionary, innermost last, and the decode methods look keys up only in the innermost frame.
 * References go through resolve, which memoises each entry, refuses cycles and over-deep nesting,
 * and charges every produced object against a limit. A class is read through a value codec, a
 * registered class, a registered ancestor standing in for it, or an opaque object; problems are
 * counted and only the first few are logged.
 */
#include "QJKeyedUnarchiver.h"

#include "QJArchivedDate.h"
#include "QJFoundationArchiveCodecs.h"
#include "QJLog.h"
#include "QJOpaqueArchivedObject.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Lines logged per archive before the rest are only counted.
constexpr int loggedProblems = 5;
// Containers nested inside the property list itself; an archive is about four deep.
constexpr int propertyListDepth = 16;
// Longest class chain accepted in a class description.
constexpr qsizetype maxChainLength = 256;

// Only the first 64 bytes are looked at, so the check costs the same for any size of input; a
// binary list fails it at once on its own header.
bool looksLikeXml(const QByteArray &data)
{
    QByteArray head = data.left(64);
    // The three-byte mark is removed before trimming, so a marked XML file is still recognised and
    // refused.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<?xml") || head.startsWith("<!DOCTYPE") || head.startsWith("<plist");
}

} // namespace

// When opening fails, an empty frame is pushed so later lookups still have a current frame, find
// no keys, and return nothing.
QJKeyedUnarchiver::QJKeyedUnarchiver(const QByteArray &data, const QJArchiveLimits &limits,
                                     const QJArchiveClassRegistry &registry)
    : m_limits(limits)
    , m_registry(registry)
{
    m_valid = open(data);
    if (!m_valid)
        m_frames.push();
}

// Pairs with reportProblem: with 8 problems, 5 were logged one by one and this logs "3 more
// problems".
QJKeyedUnarchiver::~QJKeyedUnarchiver()
{
    if (m_problems > loggedProblems)
        QJLog::log("unarchive", QStringLiteral("%1 more problems in this archive").arg(m_problems - loggedProblems));
}

// A one-shot read of the "root" key from "$top", using the limits and registry the constructor
// takes by default.
QVariant QJKeyedUnarchiver::unarchivedObject(const QByteArray &data, const QJAcceptedClasses &accepted)
{
    QJKeyedUnarchiver unarchiver(data);
    return unarchiver.decodeObject("root", accepted);
}

// Every problem is counted, but only the first loggedProblems (5) reach the log; the destructor
// reports the rest as a number.
void QJKeyedUnarchiver::reportProblem(const QString &message)
{
    if (++m_problems <= loggedProblems)
        QJLog::log("unarchive", message);
}

// The checks run from cheapest to dearest: byte size, XML text, parsing, then the archive's own
// entries. Any failure is reported once and leaves the archiver without entries.
bool QJKeyedUnarchiver::open(const QByteArray &data)
{
    if (data.size() > m_limits.maxInputBytes) {
        reportProblem(QStringLiteral("archive of %1 bytes is over the limit").arg(data.size()));
        return false;
    }
    if (looksLikeXml(data)) {
        reportProblem(QStringLiteral("XML property lists are refused; keyed archives are binary"));
        return false;
    }
    QJBinaryPlistReader::Limits limits;
    // The reader's object cap is four times the archive's plus 64, held within 32 bits: a limit of
    // 1000 archive objects allows 4064 property-list objects.
    limits.maxBytes = m_limits.maxInputBytes;
    // Besides the archive's objects the list holds its keys, class names and references.
    limits.maxObjects = qMin<qint64>(4 * m_limits.maxObjects + 64, 0xFFFFFFFFLL);
    limits.maxDepth = propertyListDepth;
    QString error;
    if (!m_plist.open(data, limits, &error)) {
        reportProblem(QStringLiteral("not a keyed archive: %1").arg(error));
        return false;
    }
    const quint32 root = m_plist.rootIndex();
    if (m_plist.type(root) != QJBinaryPlistReader::Type::Dict) {
        reportProblem(QStringLiteral("not a keyed archive: the root is not a dictionary"));
        return false;
    }
    // Each lookup goes through dictValue, so with repeated keys in the root the last one is the
    // one checked.
    const auto archiver = dictValue(root, "$archiver");
    const auto top = dictValue(root, "$top");
    const auto objects = dictValue(root, "$objects");
    if (!archiver || m_plist.type(*archiver) != QJBinaryPlistReader::Type::String
        || m_plist.stringValue(*archiver) != QLatin1String("NSKeyedArchiver")) {
        reportProblem(QStringLiteral("not a keyed archive: wrong or missing \"$archiver\""));
        return false;
    }
    // "$objects" must not be empty because entry 0 is the archive's null, which every reference of
    // 0 names.
    if (!top || m_plist.type(*top) != QJBinaryPlistReader::Type::Dict || !objects
        || m_plist.type(*objects) != QJBinaryPlistReader::Type::Array || m_plist.size(*objects) == 0) {
        reportProblem(QStringLiteral("not a keyed archive: missing \"$top\" or \"$objects\""));
        return false;
    }
    // The entry count is checked before any per-entry table is sized, so those tables never grow
    // past maxObjects.
    const quint32 count = m_plist.size(*objects);
    if (count > m_limits.maxObjects) {
        reportProblem(QStringLiteral("archive of %1 objects is over the limit").arg(count));
        return false;
    }
    // m_entries turns a reference (an index into "$objects") into the reader's node index; every
    // later access is range-checked against its size.
    m_entries.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        m_entries.push_back(m_plist.arrayElement(*objects, i));
    // These three tables are indexed by reference. A memo slot holds a 1-based index into m_memos,
    // with 0 meaning nothing is kept yet.
    m_reading.assign(count, false);
    m_memoOf.assign(count, 0);
    m_opaqueMemoOf.assign(count, 0);
    // Objects of classes are a fraction of the entries (the rest are their
    // keys and values): room for them up front spares growing the list.
    m_memos.reserve(count / 4);
    // "$top" gets no accepted set, so acceptedClasses() gives the static empty default there until
    // decodeObject passes one in.
    pushFrame(*top, nullptr);
    return true;
}

std::optional<quint32> QJKeyedUnarchiver::dictValue(quint32 dict, std::string_view key) const
{
    // The last of repeated keys wins; from the end, the first match is the
    // last one, and "$class" is written last, so it is found at once.
    for (quint32 i = m_plist.size(dict); i-- > 0;) {
        if (m_plist.stringEquals(m_plist.dictKey(dict, i), key))
            return m_plist.dictValue(dict, i);
    }
    return std::nullopt;
}

// The accepted set is kept as a pointer, so it must stay alive until this frame is popped; every
// caller in this file pops before it returns. The top frame and opaque frames pass nullptr.
void QJKeyedUnarchiver::pushFrame(quint32 dict, const QJAcceptedClasses *accepted)
{
    Frame &frame = m_frames.push();
    frame.accepted = accepted;
    const quint32 size = m_plist.size(dict);
    frame.keys.entries().reserve(size);
    for (quint32 i = 0; i < size; ++i) {
        const quint32 keyIndex = m_plist.dictKey(dict, i);
        const quint32 value = m_plist.dictValue(dict, i);
        // A narrow key is kept as a view of the archive's bytes, which outlive the frame.
        std::string_view view;
        bool fresh = true;
        // Narrow keys are stored as views without copying; other keys are converted to UTF-8 and
        // owned by the table.
        if (m_plist.narrowString(keyIndex, &view)) {
            // "$class" never enters the table, so decoders cannot read it and carriedKeys never
            // carries it.
            if (view == "$class")
                continue;
            fresh = frame.keys.insertView(view, value);
        } else {
            std::string key = m_plist.stringUtf8(keyIndex);
            if (key == "$class")
                continue;
            fresh = frame.keys.insert(std::move(key), value);
        }
        // The rare repeat reads the key again to name it.
        if (!fresh)
            reportProblem(QStringLiteral("key \"%1\" appears twice; the last value wins")
                              .arg(QString::fromStdString(m_plist.stringUtf8(keyIndex))));
    }
}

QJArchiveKeyTable::Entry *QJKeyedUnarchiver::entryForKey(QAnyStringView key)
{
    // Only the innermost frame is searched; a key of an enclosing object is never found from
    // inside a nested one.
    return m_frames.back().keys.findKey(key);
}

const QJArchiveKeyTable::Entry *QJKeyedUnarchiver::entryForKey(QAnyStringView key) const
{
    return m_frames.back().keys.findKey(key);
}

// A key holding a reference to entry 0 (the archive's null) counts as absent, while any inline
// value or other reference counts as present.
bool QJKeyedUnarchiver::containsValueForKey(QAnyStringView key) const
{
    const QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry)
        return false;
    return m_plist.type(entry->value) != QJBinaryPlistReader::Type::Uid || m_plist.uidValue(entry->value) != 0;
}

// With no set on the frame (the top frame, or an opaque object's), the static default-constructed
// set is returned.
const QJAcceptedClasses &QJKeyedUnarchiver::acceptedClasses() const
{
    static const QJAcceptedClasses none;
    const QJAcceptedClasses *accepted = m_frames.back().accepted;
    return accepted ? *accepted : none;
}

// The running total keeps growing after the limit is passed, so once over, every later charge
// fails too. With a limit of 100 and 99 produced, charge(3) brings it to 102 and returns false.
bool QJKeyedUnarchiver::charge(qint64 objects)
{
    m_produced += objects;
    if (m_produced <= m_limits.maxObjects)
        return true;
    reportProblem(QStringLiteral("the archive expands past %1 objects").arg(m_limits.maxObjects));
    return false;
}

// Marking the entry read keeps it out of carriedKeys. A reference is resolved with the given set;
// an inline value must be a scalar the set accepts. A missing key gives an invalid QVariant
// without a problem.
QVariant QJKeyedUnarchiver::decodeObject(QAnyStringView key, const QJAcceptedClasses &accepted)
{
    QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry)
        return {};
    entry->read = true;
    if (m_plist.type(entry->value) == QJBinaryPlistReader::Type::Uid)
        return resolve(m_plist.uidValue(entry->value), &accepted);
    return decodeInline(entry->value, accepted);
}

// Decodes as decodeObject does and returns whatever fromVariant gives for that value.
std::shared_ptr<QJArchivedObject> QJKeyedUnarchiver::decodeArchivedObject(QAnyStringView key,
                                                                          const QJAcceptedClasses &accepted)
{
    return QJArchivedObject::fromVariant<QJArchivedObject>(decodeObject(key, accepted));
}

// Names the platform class a plain property-list value stands for, which is what accepted sets are
// checked against. Lists, dictionaries and references give an empty name, which callers treat as
// "not a value".
QString QJKeyedUnarchiver::scalarKind(quint32 node) const
{
    switch (m_plist.type(node)) {
    case QJBinaryPlistReader::Type::Bool:
    case QJBinaryPlistReader::Type::Int:
    case QJBinaryPlistReader::Type::Real:
        return QStringLiteral("NSNumber");
    case QJBinaryPlistReader::Type::String:
        return QStringLiteral("NSString");
    case QJBinaryPlistReader::Type::Data:
        return QStringLiteral("NSData");
    case QJBinaryPlistReader::Type::Date:
        return QStringLiteral("NSDate");
    default:
        return {};
    }
}

// Turns a scalar node into a QVariant. Values that cannot be held (a too-wide integer, an invalid
// date) are reported and come back invalid.
QVariant QJKeyedUnarchiver::scalarValue(quint32 node)
{
    switch (m_plist.type(node)) {
    case QJBinaryPlistReader::Type::Bool:
        return m_plist.boolValue(node);
    case QJBinaryPlistReader::Type::Int:
        switch (m_plist.intForm(node)) {
        case QJBinaryPlistReader::IntForm::Signed:
            return m_plist.intValue(node);
        // The unsigned form is returned as quint64, which is what lets integerIn refuse values
        // above the signed range.
        case QJBinaryPlistReader::IntForm::Unsigned:
            return quint64(m_plist.intValue(node));
        case QJBinaryPlistReader::IntForm::TooWide:
            reportProblem(QStringLiteral("an integer wider than 64 bits was dropped"));
            return {};
        }
        // Reached only if intForm returns none of the three cases handled above.
        return {};
    case QJBinaryPlistReader::Type::Real:
        return m_plist.realValue(node);
    case QJBinaryPlistReader::Type::String:
        return m_plist.stringValue(node);
    case QJBinaryPlistReader::Type::Data:
        return m_plist.dataValue(node);
    case QJBinaryPlistReader::Type::Date: {
        const double seconds = m_plist.realValue(node);
        const QDateTime date = QJFoundationArchiveCodecs::dateFromReferenceSeconds(seconds);
        if (!date.isValid()) {
            reportProblem(QStringLiteral("a date beyond what a date holds was dropped"));
            return {};
        }
        // Seconds a QDateTime would round to the millisecond are kept as they are.
        if (QJFoundationArchiveCodecs::referenceSeconds(date) != seconds)
            return QVariant::fromValue(QJArchivedDate{seconds});
        return date;
    }
    default:
        return {};
    }
}

// Inline values sit directly in an object's dictionary. Only scalars are taken, and the accepted
// set is checked by their platform class name.
QVariant QJKeyedUnarchiver::decodeInline(quint32 node, const QJAcceptedClasses &accepted)
{
    const QString kind = scalarKind(node);
    if (kind.isEmpty()) {
        reportProblem(QStringLiteral("an inline list or dictionary where a value was expected"));
        return {};
    }
    if (!accepted.accepts(kind)) {
        reportProblem(QStringLiteral("%1 is not accepted here").arg(kind));
        return {};
    }
    return scalarValue(node);
}

// Turns a reference into a value. Scalar entries are checked against the set and returned;
// dictionaries are objects, read once and memoised. A null set means the reference is being
// carried: no class check, and the object is kept opaque.
QVariant QJKeyedUnarchiver::resolve(quint64 uid, const QJAcceptedClasses *accepted)
{
    if (uid == 0)
        return {};
    if (uid >= m_entries.size()) {
        reportProblem(QStringLiteral("reference %1 is out of range").arg(uid));
        return {};
    }
    const quint32 node = m_entries[uid];
    if (!scalarKind(node).isEmpty()) {
        if (!charge(1))
            return {};
        // A null set skips this check, so a carried reference to a scalar is always read.
        if (accepted && !accepted->accepts(scalarKind(node))) {
            reportProblem(QStringLiteral("%1 is not accepted here").arg(scalarKind(node)));
            return {};
        }
        return scalarValue(node);
    }
    if (m_plist.type(node) != QJBinaryPlistReader::Type::Dict) {
        reportProblem(QStringLiteral("entry %1 is neither a value nor an object").arg(uid));
        return {};
    }
    // Reads with a set and carried reads keep separate memos, since the same entry can decode
    // differently in each mode.
    const quint32 memoAt = (accepted ? m_memoOf : m_opaqueMemoOf)[uid];
    if (memoAt != 0) {
        const Memo &memo = m_memos[memoAt - 1];
        // A memoised value is checked again against the current set: an opaque one needs a set
        // that keeps opaque objects, and a classed one needs a set that accepts one of the names
        // it was accepted as.
        const bool acceptable = !accepted || (memo.opaque ? accepted->keepsOpaque() : accepted->acceptsAny(memo.acceptedAs));
        if (!acceptable) {
            reportProblem(QStringLiteral("object %1 is not accepted here").arg(uid));
            return {};
        }
        // Reusing a memo charges the whole weight of its subtree again, so an archive that refers
        // to one large object many times cannot expand past maxObjects.
        return charge(memo.weight) ? memo.value : QVariant();
    }
    // The flag is set only while the entry's own subtree is being read, so a reference back into
    // it is refused instead of recursing forever; a repeat reference after it finishes is served
    // from the memo.
    if (m_reading[uid]) {
        reportProblem(QStringLiteral("object %1 refers back to itself").arg(uid));
        return {};
    }
    const ClassInfo *info = classOf(node);
    if (!info) {
        reportProblem(QStringLiteral("object %1 has a malformed \"$class\"").arg(uid));
        return {};
    }
    // m_depth counts only nested object reads; scalars never raise it.
    if (m_depth >= m_limits.maxDepth) {
        reportProblem(QStringLiteral("references nest deeper than %1").arg(m_limits.maxDepth));
        return {};
    }
    const qint64 before = m_produced;
    if (!charge(1))
        return {};
    m_reading[uid] = true;
    ++m_depth;
    Memo memo;
    QVariant value = accepted ? decodeClassed(quint32(uid), *info, *accepted, memo) : makeOpaque(quint32(uid), *info, memo);
    --m_depth;
    m_reading[uid] = false;
    // The weight is everything charged while this object was read, itself included. An object
    // whose read produced two more objects has a weight of 3.
    memo.weight = m_produced - before;
    if (value.isValid()) {
        memo.value = value;
        // An object kept opaque is the same value whether or not classes were asked for.
        quint32 &opaqueAt = m_opaqueMemoOf[uid];
        quint32 &classedAt = m_memoOf[uid];
        // One memo can fill both slots: an object kept opaque during a read with a set is the same
        // value a carried read would build. A slot already filled is kept, and an invalid value is
        // never memoised, so a failed object is read and reported again at its next reference.
        const bool asOpaque = memo.opaque && opaqueAt == 0;
        const bool asClassed = accepted && classedAt == 0;
        if (asOpaque || asClassed) {
            m_memos.push_back(std::move(memo));
            const quint32 at = quint32(m_memos.size());
            if (asOpaque)
                opaqueAt = at;
            if (asClassed)
                classedAt = at;
        }
    }
    return value;
}

// Results are cached by class reference, failures included, so each class description is checked
// only once. Returned pointers stay valid as m_classes grows, because an unordered_map never moves
// its elements.
const QJKeyedUnarchiver::ClassInfo *QJKeyedUnarchiver::classOf(quint32 dict)
{
    const auto classNode = dictValue(dict, "$class");
    if (!classNode || m_plist.type(*classNode) != QJBinaryPlistReader::Type::Uid)
        return nullptr;
    const quint64 classUid = m_plist.uidValue(*classNode);
    const auto found = m_classes.find(classUid);
    if (found != m_classes.end())
        return found->second ? &*found->second : nullptr;

    std::optional<ClassInfo> info;
    // Reference 0 and references outside "$objects" are refused, as are class entries that are not
    // dictionaries.
    if (classUid > 0 && classUid < m_entries.size() && m_plist.type(m_entries[classUid]) == QJBinaryPlistReader::Type::Dict) {
        const quint32 description = m_entries[classUid];
        const auto name = dictValue(description, "$classname");
        const auto classes = dictValue(description, "$classes");
        if (name && m_plist.type(*name) == QJBinaryPlistReader::Type::String && classes
            && m_plist.type(*classes) == QJBinaryPlistReader::Type::Array && m_plist.size(*classes) > 0
            && m_plist.size(*classes) <= maxChainLength) {
            ClassInfo candidate{m_plist.stringValue(*name), {}};
            bool wellFormed = true;
            for (quint32 i = 0; i < m_plist.size(*classes) && wellFormed; ++i) {
                const quint32 element = m_plist.arrayElement(*classes, i);
                wellFormed = m_plist.type(element) == QJBinaryPlistReader::Type::String;
                if (wellFormed)
                    candidate.chain.append(m_plist.stringValue(element));
            }
            // The chain starts with the class itself; anything else would be
            // read as one class and written back as another.
            if (wellFormed && candidate.chain.first() == candidate.name)
                info = std::move(candidate);
        }
    }
    const auto inserted = m_classes.emplace(classUid, std::move(info));
    return inserted.first->second ? &*inserted.first->second : nullptr;
}

// Ways are tried in a fixed order: a value codec for the exact class name, a registered object
// class for it, a registered ancestor standing in for it, an opaque object, and otherwise refusal.
// Each success records in memo what it was accepted as, for checks on later reuse.
QVariant QJKeyedUnarchiver::decodeClassed(quint32 uid, const ClassInfo &info, const QJAcceptedClasses &accepted,
                                          Memo &memo)
{
    if (const QJArchiveValueCodec *codec = m_registry.codecForClass(info.name)) {
        if (!accepted.accepts(codec->kind)) {
            reportProblem(QStringLiteral("%1 is not accepted here").arg(info.name));
            return {};
        }
        // The codec reads the object's own keys through this frame; it is popped before the result
        // is looked at, so a failed decode leaves no frame behind.
        pushFrame(m_entries[uid], &accepted);
        const std::optional<QVariant> value = codec->decode(*this);
        m_frames.pop();
        if (value) {
            memo.acceptedAs = {codec->kind};
            return *value;
        }
        // A codec that finds no form of its kind still leaves the object readable as opaque when
        // the set allows it.
        if (accepted.keepsOpaque())
            return makeOpaque(uid, info, memo);
        reportProblem(QStringLiteral("this %1 has no %2 form").arg(info.name, codec->kind));
        return {};
    }
    if (const QJArchiveClassRegistry::ObjectClass *cls = m_registry.objectClass(info.name)) {
        if (!accepted.acceptsAny(cls->chain)) {
            reportProblem(QStringLiteral("%1 is not accepted here").arg(info.name));
            return {};
        }
        memo.acceptedAs = cls->chain;
        return instantiate(uid, info, *cls, accepted, false);
    }
    if (accepted.substitutes()) {
        // Index 0 is the class itself, already tried above; the first name in the chain that is
        // registered and accepted by the set stands in.
        for (qsizetype i = 1; i < info.chain.size(); ++i) {
            const QJArchiveClassRegistry::ObjectClass *cls = m_registry.objectClass(info.chain.at(i));
            if (cls && accepted.acceptsAny(cls->chain)) {
                memo.acceptedAs = cls->chain;
                return instantiate(uid, info, *cls, accepted, true);
            }
        }
    }
    if (accepted.keepsOpaque())
        return makeOpaque(uid, info, memo);
    reportProblem(QStringLiteral("class %1 is not accepted here").arg(info.name));
    return {};
}

// Builds a registered object and lets it read its keys from a frame over the object's dictionary.
// A factory that returns null gives an invalid value without a report.
QVariant QJKeyedUnarchiver::instantiate(quint32 uid, const ClassInfo &info,
                                        const QJArchiveClassRegistry::ObjectClass &cls,
                                        const QJAcceptedClasses &accepted, bool substituted)
{
    std::shared_ptr<QJArchivedObject> object = cls.factory();
    if (!object)
        return {};
    pushFrame(m_entries[uid], &accepted);
    const bool ok = object->initWithCoder(*this);
    if (ok && substituted)
        object->setArchivedForm(info.chain, carriedKeys());
    m_frames.pop();
    if (!ok) {
        reportProblem(QStringLiteral("a %1 could not be read").arg(info.name));
        return {};
    }
    return QJArchivedObject::toVariant(std::move(object));
}

// The frame has no accepted set, so the object's references resolve in carried mode and come back
// as opaque objects or scalars. The result of initWithCoder is not checked here; the object is
// kept as it is.
QVariant QJKeyedUnarchiver::makeOpaque(quint32 uid, const ClassInfo &info, Memo &memo)
{
    auto object = std::make_shared<QJOpaqueArchivedObject>(info.chain);
    pushFrame(m_entries[uid], nullptr);
    object->initWithCoder(*this);
    m_frames.pop();
    memo.opaque = true;
    return QJArchivedObject::toVariant(std::move(object));
}

// Collects every key of the current frame that no decoder has read and marks each one read, so a
// second call returns nothing. Keys come out in the key table's order.
QJCarriedKeys QJKeyedUnarchiver::carriedKeys()
{
    QJCarriedKeys keys;
    for (QJArchiveKeyTable::Entry &entry : m_frames.back().keys.entries()) {
        if (entry.read)
            continue;
        entry.read = true;
        keys.emplace_back(QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())), carriedValue(entry.value));
    }
    return keys;
}

// Rebuilds a node as a plain value: references are wrapped in QJArchiveReference and resolved in
// carried mode, lists and dictionaries are rebuilt member by member, and anything else goes
// through scalarValue.
QVariant QJKeyedUnarchiver::carriedValue(quint32 node)
{
    switch (m_plist.type(node)) {
    case QJBinaryPlistReader::Type::Uid:
        return QVariant::fromValue(QJArchiveReference{resolve(m_plist.uidValue(node), nullptr)});
    case QJBinaryPlistReader::Type::Array: {
        QVariantList list;
        for (quint32 i = 0; i < m_plist.size(node); ++i)
            list.append(carriedValue(m_plist.arrayElement(node, i)));
        return list;
    }
    case QJBinaryPlistReader::Type::Dict: {
        QVariantMap map;
        for (quint32 i = 0; i < m_plist.size(node); ++i)
            map.insert(m_plist.stringValue(m_plist.dictKey(node, i)), carriedValue(m_plist.dictValue(node, i)));
        return map;
    }
    default:
        return scalarValue(node);
    }
}

// Lets a codec size a list before decoding it. Gives -1 when the key is missing or holds no list,
// and does not mark the key read.
qsizetype QJKeyedUnarchiver::referenceCount(QAnyStringView key) const
{
    const QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry || m_plist.type(entry->value) != QJBinaryPlistReader::Type::Array)
        return -1;
    return m_plist.size(entry->value);
}

// The result has one element per list member, keeping positions: a member that is not a reference,
// a null, or a reference that fails to resolve each becomes an invalid QVariant. A missing key or
// a value that is not a list gives none.
std::optional<QVariantList> QJKeyedUnarchiver::decodeReferences(QAnyStringView key, const QJAcceptedClasses &accepted)
{
    QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry)
        return std::nullopt;
    entry->read = true;
    if (m_plist.type(entry->value) != QJBinaryPlistReader::Type::Array) {
        reportProblem(QStringLiteral("\"%1\" does not hold a list of references").arg(key.toString()));
        return std::nullopt;
    }
    QVariantList values;
    const quint32 size = m_plist.size(entry->value);
    values.reserve(size);
    for (quint32 i = 0; i < size; ++i) {
        const quint32 element = m_plist.arrayElement(entry->value, i);
        if (m_plist.type(element) != QJBinaryPlistReader::Type::Uid) {
            reportProblem(QStringLiteral("\"%1\" holds a value that is not a reference").arg(key.toString()));
            values.append(QVariant());
            continue;
        }
        const quint64 uid = m_plist.uidValue(element);
        if (uid == 0)
            reportProblem(QStringLiteral("a null in \"%1\" was dropped").arg(key.toString()));
        values.append(resolve(uid, &accepted));
    }
    return values;
}

// Accepts a number written inline or as a reference to a number entry. A null reference is absent
// without a report; no accepted set is checked and nothing is charged.
std::optional<QVariant> QJKeyedUnarchiver::numberForKey(QAnyStringView key)
{
    QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry)
        return std::nullopt;
    entry->read = true;
    quint32 node = entry->value;
    if (m_plist.type(node) == QJBinaryPlistReader::Type::Uid) {
        const quint64 uid = m_plist.uidValue(node);
        if (uid == 0)
            return std::nullopt;
        if (uid >= m_entries.size()) {
            reportProblem(QStringLiteral("reference %1 is out of range").arg(uid));
            return std::nullopt;
        }
        node = m_entries[uid];
    }
    const QJBinaryPlistReader::Type type = m_plist.type(node);
    if (type != QJBinaryPlistReader::Type::Bool && type != QJBinaryPlistReader::Type::Int
        && type != QJBinaryPlistReader::Type::Real) {
        reportProblem(QStringLiteral("\"%1\" is not a number").arg(key.toString()));
        return std::nullopt;
    }
    // Only a too-wide integer gives an invalid value here; scalarValue has already reported it.
    QVariant number = scalarValue(node);
    if (!number.isValid())
        return std::nullopt;
    return number;
}

namespace {

// A number read as an integer in [low, high]: reals are cut toward zero; a
// value outside the range is absent, never truncated.
std::optional<qint64> integerIn(const QVariant &number, qint64 low, qint64 high)
{
    // For a range of qint32, 3.9 becomes 3, -2.5 becomes -2, and 3e9 is absent.
    if (number.typeId() == QMetaType::Double) {
        const double real = std::trunc(number.toDouble());
        if (!std::isfinite(real) || real < double(low) || real > double(high))
            return std::nullopt;
        // The largest doubles below 2^63 still convert; 2^63 itself was refused above.
        if (real >= 9223372036854775807.0)
            return std::nullopt;
        return qint64(real);
    }
    // An unsigned value above the signed range fits no integer asked for.
    if (number.typeId() == QMetaType::ULongLong && number.toULongLong() > quint64(high))
        return std::nullopt;
    // Booleans come in as 0 or 1 through toLongLong, so they pass any range that holds both.
    const qint64 value = number.toLongLong();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// Lets callers pass a null ok pointer.
void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

// A missing or non-numeric value is absent without a further report here; only a number outside
// [low, high] adds one.
std::optional<qint64> QJKeyedUnarchiver::integerForKey(QAnyStringView key, qint64 low, qint64 high)
{
    const auto number = numberForKey(key);
    if (!number)
        return std::nullopt;
    const auto value = integerIn(*number, low, high);
    if (!value)
        reportProblem(QStringLiteral("\"%1\" is out of range for the integer asked for").arg(key.toString()));
    return value;
}

// Returns 0 with ok false when the key is absent, not a number, or outside the 32-bit range.
qint32 QJKeyedUnarchiver::decodeInt32(QAnyStringView key, bool *ok)
{
    const auto value = integerForKey(key, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    setOk(ok, value.has_value());
    return qint32(value.value_or(0));
}

qint64 QJKeyedUnarchiver::decodeInt64(QAnyStringView key, bool *ok)
{
    const auto value = integerForKey(key, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    setOk(ok, value.has_value());
    return value.value_or(0);
}

// ok is cleared first so every early return leaves it false. Reals count as true when nonzero, so
// 0.5 reads as true, while integers and booleans are tested through toLongLong.
bool QJKeyedUnarchiver::decodeBool(QAnyStringView key, bool *ok)
{
    setOk(ok, false);
    const auto number = numberForKey(key);
    if (!number)
        return false;
    setOk(ok, true);
    return number->typeId() == QMetaType::Double ? number->toDouble() != 0.0 : number->toLongLong() != 0;
}

// Integers and booleans are converted to double, so an integer stored under the key still reads.
double QJKeyedUnarchiver::decodeDouble(QAnyStringView key, bool *ok)
{
    setOk(ok, false);
    const auto number = numberForKey(key);
    if (!number)
        return 0.0;
    setOk(ok, true);
    return number->toDouble();
}

// Data may be inline or referenced. A null or out-of-range reference gives empty bytes without a
// report, so an empty result does not tell absent from empty.
QByteArray QJKeyedUnarchiver::decodeBytes(QAnyStringView key)
{
    QJArchiveKeyTable::Entry *entry = entryForKey(key);
    if (!entry)
        return {};
    entry->read = true;
    quint32 node = entry->value;
    if (m_plist.type(node) == QJBinaryPlistReader::Type::Uid) {
        const quint64 uid = m_plist.uidValue(node);
        if (uid == 0 || uid >= m_entries.size())
            return {};
        node = m_entries[uid];
    }
    if (m_plist.type(node) != QJBinaryPlistReader::Type::Data) {
        reportProblem(QStringLiteral("\"%1\" is not data").arg(key.toString()));
        return {};
    }
    return m_plist.dataValue(node);
}
