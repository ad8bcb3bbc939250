/*
 * Reads and writes styled text as the archive's attributed-string objects, and registers that
 * codec. Writing stores the characters and then either one attribute dictionary or a list of the
 * distinct dictionaries plus a packed run table. Reading reverses this, checking every run against
 * that list and against the text length. The run table is a sequence of unsigned base-128 integers
 * taken two at a time, packed and unpacked by encodeAttributeInfo and decodeAttributeInfo.
 */
#include "host/QJStyledTextCoding.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJStyledText.h"

namespace {

void encodeStyledText(const QVariant &value, QJKeyedArchiver &coder)
{
    const QJStyledText text = value.value<QJStyledText>();
    coder.encodeObject(text.string(), "NSString");
    const auto &runs = text.runs();
    // Zero runs or one run need no run table; an empty text writes an empty dictionary.
    if (runs.size() <= 1) {
        coder.encodeObject(runs.empty() ? QVariantMap() : runs.front().attributes, "NSAttributes");
        return;
    }
    QVariantList distinct;
    std::vector<std::pair<quint64, quint64>> pairs;
    for (const QJStyledText::Run &run : runs) {
        // Runs with equal dictionaries share one list entry, found by QVariant equality: runs
        // A(5), B(3), A(2) give the list [A, B] and the pairs (5,0), (3,1), (2,0).
        qsizetype index = distinct.indexOf(QVariant(run.attributes));
        if (index < 0) {
            index = distinct.size();
            distinct.append(run.attributes);
        }
        pairs.emplace_back(quint64(run.length), quint64(index));
    }
    coder.encodeObject(distinct, "NSAttributes");
    // Those example pairs encode as the bytes 05 00 03 01 02 00.
    coder.encodeObject(QJStyledTextCoding::encodeAttributeInfo(pairs), "NSAttributeInfo");
}

std::optional<QVariant> decodeStyledText(QJKeyedUnarchiver &coder)
{
    static const QJAcceptedClasses text{QStringLiteral("NSString")};
    static const QJAcceptedClasses data{QStringLiteral("NSData")};
    const QVariant characters = coder.decodeObject("NSString", text);
    // Without a string there is nothing to style, so the object is reported and answered as an
    // invalid QVariant.
    if (characters.typeId() != QMetaType::QString) {
        coder.reportProblem(QStringLiteral("Styled text without readable characters"));
        return QVariant();
    }
    const QString string = characters.toString();
    const QVariant attributes = coder.decodeObject("NSAttributes", QJStyledTextCoding::hostValueClasses());
    if (attributes.typeId() == QMetaType::QVariantMap)
        return QVariant::fromValue(QJStyledText::fromRuns(string, {{string.size(), attributes.toMap()}}));
    if (attributes.typeId() != QMetaType::QVariantList) {
        if (attributes.isValid())
            coder.reportProblem(QStringLiteral("Styled text attributes unreadable; the text reads plain"));
        // Any other value, or none, keeps the characters and drops the styling.
        return QVariant::fromValue(QJStyledText(string));
    }
    const QVariantList dictionaries = attributes.toList();
    const auto pairs = QJStyledTextCoding::decodeAttributeInfo(
        coder.decodeObject("NSAttributeInfo", data).toByteArray());
    std::vector<QJStyledText::Run> runs;
    bool bad = !pairs;
    qsizetype covered = 0;
    for (const auto &[length, index] : pairs.value_or(std::vector<std::pair<quint64, quint64>>())) {
        // Each pair must name a dictionary in the list and fit within the characters not yet
        // covered; comparing against the remainder keeps the running total from ever passing the
        // string's size.
        if (index >= quint64(dictionaries.size()) || dictionaries[qsizetype(index)].typeId() != QMetaType::QVariantMap
            || length > quint64(string.size() - covered)) {
            bad = true;
            break;
        }
        runs.push_back({qsizetype(length), dictionaries[qsizetype(index)].toMap()});
        covered += qsizetype(length);
    }
    // Runs read before the damaged pair are kept.
    if (bad)
        coder.reportProblem(QStringLiteral("Styled text run table is damaged; the rest of the text reads plain"));
    return QVariant::fromValue(QJStyledText::fromRuns(string, runs));
}

} // namespace

std::optional<std::vector<std::pair<quint64, quint64>>> QJStyledTextCoding::decodeAttributeInfo(const QByteArray &data)
{
    std::vector<quint64> numbers;
    quint64 value = 0;
    int shift = 0;
    bool open = false;
    for (const char byte : data) {
        // Each byte gives seven bits, low group first; its high bit says another byte follows.
        const auto group = quint64(quint8(byte) & 0x7F);
        // A 64th bit (or a group past it) would not fit the signed lengths.
        if (shift > 63 || (shift > 56 && (group >> (63 - shift)) != 0))
            return std::nullopt;
        value |= group << shift;
        open = true;
        if (quint8(byte) & 0x80) {
            shift += 7;
            continue;
        }
        numbers.push_back(value);
        value = 0;
        shift = 0;
        open = false;
    }
    // A last byte with its high bit set, or an odd count of numbers, leaves a pair unfinished.
    if (open || numbers.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::pair<quint64, quint64>> pairs;
    for (std::size_t i = 0; i < numbers.size(); i += 2)
        pairs.emplace_back(numbers[i], numbers[i + 1]);
    return pairs;
}

QByteArray QJStyledTextCoding::encodeAttributeInfo(const std::vector<std::pair<quint64, quint64>> &pairs)
{
    QByteArray data;
    const auto put = [&data](quint64 number) {
        // For example 300 becomes 0xAC and then 0x02: the low seven bits with the continuation bit
        // set, then the rest.
        while (number >= 0x80) {
            data.append(char(0x80 | (number & 0x7F)));
            number >>= 7;
        }
        data.append(char(number));
    };
    for (const auto &[length, index] : pairs) {
        put(length);
        put(index);
    }
    return data;
}

bool QJStyledTextCoding::registerCoding(QJArchiveClassRegistry &registry)
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSAttributedString");
    // Both the immutable and the mutable class names are read, but only the immutable one is
    // written.
    codec.readClasses = {QStringLiteral("NSAttributedString"), QStringLiteral("NSMutableAttributedString")};
    codec.writeChain = {QStringLiteral("NSAttributedString"), QStringLiteral("NSObject")};
    codec.type = QMetaType::fromType<QJStyledText>();
    codec.encode = encodeStyledText;
    codec.decode = decodeStyledText;
    return registry.registerValueCodec(std::move(codec));
}

QJAcceptedClasses QJStyledTextCoding::hostValueClasses()
{
    // Property-list values plus the listed classes; allowOpaque keeps any other class as an opaque
    // value.
    return QJAcceptedClasses::propertyListValues()
        .add(QStringLiteral("NSNull"))
        .add(QStringLiteral("NSURL"))
        .add(QStringLiteral("NSColor"))
        .add(QStringLiteral("RWLink"))
        .allowOpaque();
}
