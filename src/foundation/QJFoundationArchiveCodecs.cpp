#include "QJFoundationArchiveCodecs.h"

#include "QJArchiveClassRegistry.h"
#include "QJArchivedDate.h"
#include "QJKeyedArchiver.h"
#include "QJKeyedUnarchiver.h"

#include <QUrl>

#include <cmath>

namespace {

// Seconds between the Unix epoch and 2001-01-01 UTC.
constexpr double referenceDateOffset = 978307200.0;
// About 300,000 years either side: far inside what QDateTime holds.
constexpr double maxReferenceSeconds = 1e13;

QStringList chain(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

QJArchiveValueCodec listCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSArray");
    codec.readClasses = chain({"NSArray", "NSMutableArray"});
    codec.writeChain = chain({"NSMutableArray", "NSArray", "NSObject"});
    codec.type = QMetaType::fromType<QVariantList>();
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) { coder.encodeReferences(value.toList(), "NS.objects"); };
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        const auto elements = coder.decodeReferences("NS.objects", coder.acceptedClasses());
        if (!elements) {
            coder.reportProblem(QStringLiteral("a list without \"NS.objects\""));
            return QVariant();
        }
        QVariantList list;
        list.reserve(elements->size());
        for (const QVariant &element : *elements) {
            if (element.isValid())
                list.append(element);
        }
        return list;
    };
    return codec;
}

QJArchiveValueCodec dictionaryCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSDictionary");
    codec.readClasses = chain({"NSDictionary", "NSMutableDictionary"});
    codec.writeChain = chain({"NSMutableDictionary", "NSDictionary", "NSObject"});
    codec.type = QMetaType::fromType<QVariantMap>();
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) {
        coder.encodeKeyedReferences(value.toMap(), "NS.keys", "NS.objects");
    };
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        const qsizetype count = coder.referenceCount("NS.keys");
        if (count < 0 || count != coder.referenceCount("NS.objects")) {
            coder.reportProblem(QStringLiteral("a dictionary whose \"NS.keys\" and \"NS.objects\" do not pair up"));
            return QVariant();
        }
        // Built once: every dictionary read asks for it.
        static const QJAcceptedClasses keyClasses{QStringLiteral("NSString")};
        const auto keys = coder.decodeReferences("NS.keys", keyClasses);
        for (const QVariant &key : *keys) {
            // A key that is not text has no QVariantMap form: the object is kept as it is.
            if (key.typeId() != QMetaType::QString)
                return std::nullopt;
        }
        const auto values = coder.decodeReferences("NS.objects", coder.acceptedClasses());
        QVariantMap map;
        for (qsizetype i = 0; i < count; ++i) {
            const QString key = keys->at(i).toString();
            if (!values->at(i).isValid())
                continue;
            if (map.contains(key))
                coder.reportProblem(QStringLiteral("dictionary key \"%1\" appears twice; the last value wins").arg(key));
            map.insert(key, values->at(i));
        }
        return map;
    };
    return codec;
}

QJArchiveValueCodec stringObjectCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSString");
    codec.readClasses = chain({"NSString", "NSMutableString"});
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        const QVariant text = coder.decodeObject("NS.string", {QStringLiteral("NSString")});
        if (!text.isValid())
            coder.reportProblem(QStringLiteral("a string object without \"NS.string\""));
        return text;
    };
    return codec;
}

QJArchiveValueCodec dataObjectCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSData");
    codec.readClasses = chain({"NSData", "NSMutableData"});
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        // Immutable data keeps its bytes under "NS.bytes", mutable data under "NS.data".
        const char *key = coder.containsValueForKey("NS.bytes") ? "NS.bytes" : "NS.data";
        if (!coder.containsValueForKey(key)) {
            coder.reportProblem(QStringLiteral("a data object without \"NS.bytes\" or \"NS.data\""));
            return QVariant();
        }
        const QByteArray bytes = coder.decodeBytes(key);
        return bytes.isNull() ? QVariant() : QVariant(bytes);
    };
    return codec;
}

QJArchiveValueCodec dateCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSDate");
    codec.readClasses = chain({"NSDate"});
    codec.writeChain = chain({"NSDate", "NSObject"});
    codec.type = QMetaType::fromType<QDateTime>();
    codec.canEncode = [](const QVariant &value) {
        return QJFoundationArchiveCodecs::dateFromReferenceSeconds(
                   QJFoundationArchiveCodecs::referenceSeconds(value.toDateTime()))
            .isValid();
    };
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) {
        coder.encodeDouble(QJFoundationArchiveCodecs::referenceSeconds(value.toDateTime()), "NS.time");
    };
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        bool ok = false;
        const double seconds = coder.decodeDouble("NS.time", &ok);
        const QDateTime date = QJFoundationArchiveCodecs::dateFromReferenceSeconds(seconds);
        if (!ok || !date.isValid()) {
            coder.reportProblem(QStringLiteral("a date without a usable \"NS.time\""));
            return QVariant();
        }
        // Seconds a QDateTime would round to the millisecond are kept as they are.
        if (QJFoundationArchiveCodecs::referenceSeconds(date) != seconds)
            return QVariant::fromValue(QJArchivedDate{seconds});
        return date;
    };
    return codec;
}

// Writes a date read in its exact form; reading is the date codec's.
QJArchiveValueCodec exactDateCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSDate");
    codec.writeChain = chain({"NSDate", "NSObject"});
    codec.type = QMetaType::fromType<QJArchivedDate>();
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) {
        coder.encodeDouble(value.value<QJArchivedDate>().referenceSeconds, "NS.time");
    };
    codec.decode = [](QJKeyedUnarchiver &) -> std::optional<QVariant> { return std::nullopt; };
    return codec;
}

QJArchiveValueCodec nullCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSNull");
    codec.readClasses = chain({"NSNull"});
    codec.writeChain = chain({"NSNull", "NSObject"});
    codec.type = QMetaType::fromType<std::nullptr_t>();
    codec.encode = [](const QVariant &, QJKeyedArchiver &) {};
    codec.decode = [](QJKeyedUnarchiver &) -> std::optional<QVariant> { return QVariant::fromValue(nullptr); };
    return codec;
}

QJArchiveValueCodec urlCodec()
{
    QJArchiveValueCodec codec;
    codec.kind = QStringLiteral("NSURL");
    codec.readClasses = chain({"NSURL"});
    codec.writeChain = chain({"NSURL", "NSObject"});
    codec.type = QMetaType::fromType<QUrl>();
    codec.encode = [](const QVariant &value, QJKeyedArchiver &coder) {
        // No base: the whole text is the relative part, so relative URLs stay relative.
        coder.encodeObject(QVariant(), "NS.base");
        // An empty URL still has its text: the empty string, never none.
        const QString text = value.toUrl().toString(QUrl::FullyEncoded);
        coder.encodeObject(text.isNull() ? QString(QLatin1String("")) : text, "NS.relative");
    };
    codec.decode = [](QJKeyedUnarchiver &coder) -> std::optional<QVariant> {
        const QString relative = coder.decodeObject("NS.relative", {QStringLiteral("NSString")}).toString();
        if (relative.isNull()) {
            coder.reportProblem(QStringLiteral("a URL without \"NS.relative\""));
            return QVariant();
        }
        const QUrl url(relative);
        const QUrl base = coder.decodeObject("NS.base", {QStringLiteral("NSURL")}).toUrl();
        if (!base.isEmpty())
            return base.resolved(url);
        // A URL keeps its meaning, not its spelling: a scheme or host in
        // capitals, or an escaped character that needs none, comes back
        // rewritten. The archive then no longer holds what it was read from,
        // which is told as any other value that cannot be kept.
        if (const QString kept = url.toString(QUrl::FullyEncoded); kept != relative)
            coder.reportProblem(QStringLiteral("the URL \"%1\" is kept as \"%2\"").arg(relative, kept));
        return url;
    };
    return codec;
}

} // namespace

void QJFoundationArchiveCodecs::registerCodecs(QJArchiveClassRegistry &registry)
{
    for (QJArchiveValueCodec codec : {listCodec(), dictionaryCodec(), stringObjectCodec(), dataObjectCodec(),
                                      dateCodec(), exactDateCodec(), nullCodec(), urlCodec()})
        registry.registerValueCodec(std::move(codec));
    // Code that asks an exact date for a QDateTime gets it to the millisecond.
    static const bool converts = QMetaType::registerConverter<QJArchivedDate, QDateTime>(
        [](const QJArchivedDate &date) { return dateFromReferenceSeconds(date.referenceSeconds); });
    Q_UNUSED(converts);
}

double QJFoundationArchiveCodecs::referenceSeconds(const QDateTime &date)
{
    // One division of the whole milliseconds: the double nearest the date's
    // seconds, as a reader that counts in seconds would hold them.
    return double(date.toMSecsSinceEpoch() - qint64(referenceDateOffset) * 1000) / 1000.0;
}

QDateTime QJFoundationArchiveCodecs::dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds)
        return {};
    return QDateTime::fromMSecsSinceEpoch(std::llround((seconds + referenceDateOffset) * 1000.0), Qt::UTC);
}
