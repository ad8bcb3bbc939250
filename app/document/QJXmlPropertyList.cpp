/*
 * Converts XML property lists to QVariant trees and back. Reading rejects oversized input, then
 * runs a Qt XML pass that checks the root element and the nesting depth, and only then gives the
 * bytes to libplist. The resulting tree is walked recursively into maps, lists and scalars and
 * freed through a unique_ptr. Any node kind without a QVariant counterpart makes the whole read
 * invalid. Writing emits the XML prologue, DOCTYPE and plist element, then recurses over the
 * QVariant; an unsupported kind anywhere makes it answer empty bytes.
 */
#include "document/QJXmlPropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <plist/plist.h>

#include <memory>

namespace {

// Lets a unique_ptr free a libplist tree with plist_free, so the root made in read() is released
// on every return after parsing.
struct PlistDeleter
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// A pass of Qt's XML reader before libplist's: it refuses text nested deeper
// than the limit, and says where malformed text stops being XML, which
// libplist does not. It expands no entity beyond its own limit.
QString structureProblem(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Every element counts toward the depth, leaves such as key or string included. The plist
        // element is depth 1, so with maximumDepth 32 a string inside 32 nested arrays sits at
        // depth 34 and is refused.
        case QXmlStreamReader::StartElement:
            // Only an outermost element is checked by name, so a document whose root is anything
            // but plist fails before any depth is counted.
            if (depth == 0 && xml.name() != QLatin1String("plist"))
                return QStringLiteral("no property list");
            // The plist element itself holds no value.
            if (++depth > QJXmlPropertyList::maximumDepth + 1)
                return QStringLiteral("the property list nests deeper than %1 containers")
                    .arg(QJXmlPropertyList::maximumDepth);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A reader built from a complete byte array treats text that ends inside an element as an
    // error too, so truncated input is reported here with its position.
    if (!xml.hasError())
        return QString();
    return QStringLiteral("no well-formed XML: reading stopped at line %1, column %2 (%3)")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(xml.errorString());
}

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
QDateTime dateValue(plist_t node)
{
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(node, &seconds, &microseconds);
    // Only whole seconds are added. For example, seconds 86400 gives 2001-01-02 00:00:00 UTC, and
    // negative counts fall before 2001.
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
}

// The structure pass has bounded the depth, so the walk may recurse.
QVariant toVariant(plist_t node)
{
    // A child that answers an invalid QVariant makes each enclosing array or dict answer invalid
    // as well, so one unsupported node rejects the whole tree.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        // libplist keeps an integer's two's-complement bits unsigned.
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // The cast reinterprets the bits: 0xFFFFFFFFFFFFFFFF becomes -1, and unsigned values above
        // the qint64 maximum come out negative.
        return QVariant(static_cast<qint64>(bits));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        // The explicit length carries any embedded NUL bytes into the QString instead of stopping
        // at the first.
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, qsizetype(length)));
    }
    case PLIST_DATE:
        return QVariant(dateValue(node));
    case PLIST_ARRAY: {
        // By index, libplist would walk from the first item for each one.
        QVariantList list;
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        // The iterator is released with free on every return from this case, including an early
        // return on an invalid child.
        const std::unique_ptr<void, decltype(&free)> ownedIterator(iterator, &free);
        for (;;) {
            plist_t child = nullptr;
            plist_array_next_item(node, iterator, &child);
            // A null child marks the end of the array.
            if (!child)
                return list;
            QVariant item = toVariant(child);
            if (!item.isValid())
                return QVariant();
            list << std::move(item);
        }
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        const std::unique_ptr<void, decltype(&free)> ownedIterator(iterator, &free);
        for (;;) {
            char *key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // The key is taken over and freed on each pass, including the last pass, where no item
            // comes back.
            const std::unique_ptr<char, decltype(&free)> ownedKey(key, &free);
            if (!item)
                return map;
            QVariant value = toVariant(item);
            if (!value.isValid())
                return QVariant();
            // QVariantMap keeps keys unique and sorted, so a repeated key keeps the last value
            // read.
            map.insert(QString::fromUtf8(key), std::move(value));
        }
    }
    default:
        // An archive's object reference, which no index holds.
        return QVariant();
    }
}

bool writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    // Returns false at the first unsupported kind. Elements already written stay in the writer,
    // which is why write() throws the bytes away.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Each dict entry is a key element followed by its value, in the map's sorted key
            // order.
            xml.writeTextElement(QStringLiteral("key"), it.key());
            if (!writeValue(xml, it.value()))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList:
    // A QStringList converts through toList into a list of string variants, so it is written as an
    // array of string elements.
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList()) {
            if (!writeValue(xml, item))
                return false;
        }
        xml.writeEndElement();
        return true;
    }
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // Int, UInt and LongLong all widen losslessly through toLongLong. ULongLong is not listed
        // and falls to the default case.
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::Double:
        // Seventeen significant digits are enough for a double to read back to the same value.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        return true;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    case QMetaType::QDateTime:
        // ISODate in UTC writes, for example, 2001-01-02T00:00:00Z; milliseconds are dropped.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODate));
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant QJXmlPropertyList::read(const QByteArray &bytes, QString *error)
{
    // The size limit is checked before either parser sees the bytes.
    if (bytes.size() > maximumSize) {
        *error = QStringLiteral("the property list is larger than %1 bytes").arg(maximumSize);
        return QVariant();
    }
    // The structure pass must come first, because libplist itself recurses without a depth limit.
    if (const QString problem = structureProblem(bytes); !problem.isEmpty()) {
        *error = problem;
        return QVariant();
    }
    plist_t root = nullptr;
    // If libplist cannot build a tree, root stays null, which is reported as no property list.
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    const PlistPtr owner(root);
    const QVariant value = root ? toVariant(root) : QVariant();
    if (!value.isValid())
        *error = root ? QStringLiteral("the property list holds a value of a kind it cannot hold")
                      : QStringLiteral("no property list");
    return value;
}

QByteArray QJXmlPropertyList::write(const QVariant &value)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // On failure the partial document is dropped and empty bytes are answered.
    if (!writeValue(xml, value))
        return QByteArray();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
