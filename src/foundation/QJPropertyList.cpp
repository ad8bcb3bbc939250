#include "QJPropertyList.h"

#include "QJArchivedDate.h"
#include "QJBinaryPlistValidator.h"
#include "QJLog.h"
#include "QJOrderedDictionary.h"
#include "QJSaveFile.h"
#include "QJXmlPropertyListReader.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace {

// Input larger than this is refused before any parsing: no property list the
// system reads (definitions, Info.plist files, settings) comes near it.
constexpr qint64 kMaxInputBytes = 256 * 1024 * 1024;

// Deepest container nesting read or written. libplist frees (and, for binary
// input, parses) a tree recursively, so deep input would exhaust the stack; no
// property list the system reads comes near this.
constexpr int kMaxDepth = 64;

const QByteArray kBinaryMagic = QByteArrayLiteral("bplist");

struct PlistDeleter
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

void fail(QString *error, const char *operation, const QString &message)
{
    if (error != nullptr)
        *error = message;
    else
        QJLog::log(operation, message);
}

// libplist 2.2 keeps every integer as an unsigned 64-bit value; an 8-byte integer
// in a property list is two's-complement signed, so the bits read back as qint64.
qint64 signedValue(plist_t node)
{
    uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    return static_cast<qint64>(bits);
}

// libplist 2.2 splits a date's seconds into a truncated whole part and the
// magnitude of the fraction, so a negative time's fraction counts backwards.
QDateTime dateValue(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    const qint64 fractionMs = std::llround(microseconds / 1000.0);
    const qint64 ms = qint64(seconds) * 1000 + (seconds < 0 ? -fractionMs : fractionMs);
    return referenceDate().addMSecs(ms);
}

// Depth-first conversion; `depth` counts the containers above `node`.
QVariant toVariant(plist_t node, int depth, QString *problem)
{
    if (depth > kMaxDepth) {
        *problem = QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth);
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT:
        return QVariant(signedValue(node));
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return QVariant(dateValue(node));
    case PLIST_UID: {
        // The form an archive's object reference takes in an XML property list.
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariantMap{{QStringLiteral("CF$UID"), QVariant(qint64(value))}};
    }
    case PLIST_ARRAY: {
        // The iterator walks the children in order; fetching by index would start
        // from the first child each time.
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            if (child == nullptr)
                break;
            QVariant item = toVariant(child, depth + 1, problem);
            if (!item.isValid()) {
                free(iterator);
                return {};
            }
            list.append(std::move(item));
        }
        free(iterator);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (item == nullptr) {
                free(key);
                break;
            }
            const QString name = QString::fromUtf8(key);
            free(key);
            QVariant value = toVariant(item, depth + 1, problem);
            if (!value.isValid()) {
                free(iterator);
                return {};
            }
            map.insert(name, std::move(value));
        }
        free(iterator);
        return map;
    }
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    *problem = QStringLiteral("a value of unknown kind");
    return {};
}

// The deepest nesting of <array> and <dict> elements in XML text, without
// parsing it: comments and CDATA sections are skipped so that tags written in
// them neither count nor cancel real ones.
int xmlNestingDepth(const QByteArray &xml)
{
    int depth = 0;
    int deepest = 0;
    qsizetype i = 0;
    const qsizetype size = xml.size();
    // Read in place: a document of many blocks has a tag every few bytes.
    const char *data = xml.constData();
    auto startsAt = [&](qsizetype at, std::string_view text) {
        return size - at >= qsizetype(text.size()) && std::memcmp(data + at, text.data(), text.size()) == 0;
    };
    auto next = [&](char c, qsizetype from) -> qsizetype {
        const void *found = from < size ? std::memchr(data + from, c, size_t(size - from)) : nullptr;
        return found ? static_cast<const char *>(found) - data : -1;
    };
    while ((i = next('<', i)) >= 0) {
        const bool markup = i + 1 < size && xml.at(i + 1) == '!';
        if (markup && startsAt(i, "<!--")) {
            const qsizetype end = xml.indexOf("-->", i + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        if (markup && startsAt(i, "<![CDATA[")) {
            const qsizetype end = xml.indexOf("]]>", i + 9);
            i = end < 0 ? size : end + 3;
            continue;
        }
        const qsizetype close = next('>', i);
        if (close < 0)
            break;
        const bool closing = i + 1 < size && xml.at(i + 1) == '/';
        const qsizetype nameStart = closing ? i + 2 : i + 1;
        const bool container = startsAt(nameStart, "array") || startsAt(nameStart, "dict");
        if (container) {
            if (closing)
                depth = std::max(0, depth - 1);
            else if (xml.at(close - 1) != '/')
                deepest = std::max(deepest, ++depth);
        }
        i = close + 1;
    }
    return deepest;
}

// The structural check libplist 2.2 needs before it parses binary input: it
// recurses once per level, copies shared objects and checks ranges loosely, and
// it aborts (an assertion) on a dictionary key holding U+0000.
bool checkBinaryStructure(const QByteArray &bytes, QString *problem)
{
    QJBinaryPlistReader::Limits limits = QJBinaryPlistValidator::defaultLimits();
    limits.maxBytes = kMaxInputBytes;
    limits.maxDepth = kMaxDepth;
    QJBinaryPlistReader reader;
    if (!reader.open(bytes, limits, problem))
        return false;
    for (quint32 object = 0; object < reader.objectCount(); ++object) {
        if (reader.type(object) != QJBinaryPlistReader::Type::Dict)
            continue;
        for (quint32 entry = 0; entry < reader.size(object); ++entry) {
            if (reader.stringUtf8(reader.dictKey(object, entry)).find('\0') != std::string::npos) {
                *problem = QStringLiteral("a dictionary key holds U+0000");
                return false;
            }
        }
    }
    return true;
}

bool isBinary(const QByteArray &bytes)
{
    return bytes.startsWith(kBinaryMagic);
}

// Writing -----------------------------------------------------------------------

// Text a libplist 2.2 string node cannot carry unchanged: it ends strings at
// U+0000, and an unpaired surrogate has no UTF-8 form.
bool isCarriableText(const QString &text)
{
    return !text.contains(QChar(0)) && text.isValidUtf16();
}

plist_t toNode(const QVariant &value, int depth, QString *problem);

plist_t stringNode(const QString &text, QString *problem)
{
    if (!isCarriableText(text)) {
        *problem = QStringLiteral("text holding U+0000 or an unpaired surrogate cannot be written");
        return nullptr;
    }
    return plist_new_string(text.toUtf8().constData());
}

plist_t dateNode(const QDateTime &date, QString *problem)
{
    if (!date.isValid()) {
        *problem = QStringLiteral("an invalid date cannot be written");
        return nullptr;
    }
    // libplist 2.2 holds a date's seconds in 32 bits (1932-12-13 to 2069-01-19).
    const qint64 ms = referenceDate().msecsTo(date);
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    if (seconds < std::numeric_limits<int32_t>::min() || seconds >= std::numeric_limits<int32_t>::max()) {
        *problem = QStringLiteral("the date %1 is out of the range a property list holds here")
                       .arg(date.toString(Qt::ISODate));
        return nullptr;
    }
    return plist_new_date(int32_t(seconds), int32_t((ms - seconds * 1000) * 1000));
}

plist_t arrayNode(const QVariantList &list, int depth, QString *problem)
{
    PlistPtr array(plist_new_array());
    for (const QVariant &item : list) {
        plist_t child = toNode(item, depth + 1, problem);
        if (child == nullptr)
            return nullptr;
        plist_array_append_item(array.get(), child);
    }
    return array.release();
}

// The entries are (key, value) pairs; libplist writes them in insertion order.
template<typename Entries>
plist_t dictionaryNode(const Entries &entries, int depth, QString *problem)
{
    PlistPtr dictionary(plist_new_dict());
    for (const auto &[key, value] : entries) {
        if (!isCarriableText(key)) {
            *problem = QStringLiteral("a dictionary key holding U+0000 or an unpaired surrogate cannot be written");
            return nullptr;
        }
        plist_t child = toNode(value, depth + 1, problem);
        if (child == nullptr)
            return nullptr;
        plist_dict_set_item(dictionary.get(), key.toUtf8().constData(), child);
    }
    return dictionary.release();
}

plist_t toNode(const QVariant &value, int depth, QString *problem)
{
    if (depth > kMaxDepth) {
        *problem = QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth);
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max())) {
            *problem = QStringLiteral("the integer %1 is beyond the signed 64-bit range").arg(unsignedValue);
            return nullptr;
        }
        return plist_new_uint(unsignedValue);
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return stringNode(value.toString(), problem);
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime:
        return dateNode(value.toDateTime(), problem);
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return arrayNode(value.toList(), depth, problem);
    case QMetaType::QVariantMap:
        return dictionaryNode(value.toMap().asKeyValueRange(), depth, problem);
    case QMetaType::QVariantHash:
        return dictionaryNode(value.toHash().asKeyValueRange(), depth, problem);
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QJOrderedDictionary>())
        return dictionaryNode(value.value<QJOrderedDictionary>().entries(), depth, problem);
    // A property list holds no finer date than a QDateTime does.
    if (value.metaType() == QMetaType::fromType<QJArchivedDate>())
        return dateNode(value.toDateTime(), problem);
    *problem = value.isValid() ? QStringLiteral("a %1 has no property-list form").arg(QString::fromLatin1(value.typeName()))
                               : QStringLiteral("an empty value has no property-list form");
    return nullptr;
}

// Where an XML reader stops in malformed text, so that its author finds the
// fault: ": reading stopped at line 6, column 41 (<the reader's reason>)".
// Libplist does not say; text that is well-formed XML gives "".
QString xmlErrorPlace(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    return QStringLiteral(": reading stopped at line %1, column %2 (%3)")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

QVariant readPropertyList(QByteArrayView view, QString *error, bool directXml)
{
    if (view.isEmpty()) {
        fail(error, "readPropertyList", QStringLiteral("no bytes to read"));
        return {};
    }
    if (view.size() > kMaxInputBytes) {
        fail(error, "readPropertyList", QStringLiteral("%1 bytes is more than a property list may hold").arg(view.size()));
        return {};
    }
    // A view of the caller's bytes, never a copy of them.
    const QByteArray bytes = QByteArray::fromRawData(view.data(), view.size());
    plist_t root = nullptr;
    if (isBinary(bytes)) {
        // libplist 2.2 parses binary input recursively, copies shared objects and
        // checks ranges loosely, so the structure is checked before it parses.
        QString problem;
        if (!checkBinaryStructure(bytes, &problem)) {
            fail(error, "readPropertyList", problem);
            return {};
        }
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    } else {
        if (xmlNestingDepth(bytes) > kMaxDepth) {
            fail(error, "readPropertyList", QStringLiteral("containers nested deeper than %1 levels").arg(kMaxDepth));
            return {};
        }
        if (directXml) {
            if (std::optional<QVariant> value = QJXmlPropertyListReader::read(view))
                return std::move(*value);
        }
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    const PlistPtr owner(root);
    if (root == nullptr) {
        fail(error, "readPropertyList",
             isBinary(bytes) ? QStringLiteral("the bytes are not a well-formed binary property list")
                             : QStringLiteral("the text is not a well-formed XML property list") + xmlErrorPlace(bytes));
        return {};
    }
    QString problem;
    QVariant value = toVariant(root, 0, &problem);
    if (!value.isValid())
        fail(error, "readPropertyList", problem);
    return value;
}

} // namespace

QVariant QJPropertyList::read(QByteArrayView bytes, QString *error)
{
    return readPropertyList(bytes, error, true);
}

QVariant QJPropertyList::readThroughLibplist(QByteArrayView bytes, QString *error)
{
    return readPropertyList(bytes, error, false);
}

QVariant QJPropertyList::readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, "readPropertyList", QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return {};
    }
    // Checked before reading so that a huge or endless file is never loaded whole.
    // A plain file is read up to its own size (a read of the whole limit would
    // allocate the limit each time); a device without a size is read to the limit.
    const qint64 limit = file.isSequential() ? kMaxInputBytes : qMin(file.size(), kMaxInputBytes);
    const QByteArray bytes = file.read(limit + 1);
    QString problem;
    QVariant value = read(bytes, &problem);
    if (!value.isValid())
        fail(error, "readPropertyList", QStringLiteral("%1: %2").arg(path, problem));
    return value;
}

QByteArray QJPropertyList::write(const QVariant &value, Format format, QString *error)
{
    QString problem;
    const PlistPtr root(toNode(value, 0, &problem));
    if (root == nullptr) {
        fail(error, "writePropertyList", problem);
        return {};
    }
    // libplist 2.2 writes nothing unless the out pointer starts null.
    char *bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(root.get(), &bytes, &length);
    else
        plist_to_xml(root.get(), &bytes, &length);
    if (bytes == nullptr) {
        fail(error, "writePropertyList", QStringLiteral("the property list could not be encoded"));
        return {};
    }
    QByteArray result(bytes, qsizetype(length));
    if (format == Format::Binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return result;
}

bool QJPropertyList::writeFile(const QVariant &value, const QString &path, Format format, QString *error)
{
    QString problem;
    const QByteArray bytes = write(value, format, &problem);
    if (bytes.isEmpty()) {
        fail(error, "writePropertyList", QStringLiteral("%1: %2").arg(path, problem));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !QJSaveFile::commit(file)) {
        fail(error, "writePropertyList", QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}
