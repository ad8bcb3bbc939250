/*
 * Reads the editor's drag payloads under byte caps and writes the string archive they carry.
 * cappedData is the one gate: it returns nothing for an absent type, and it logs and refuses bytes
 * above the cap. archivedString, filePaths and jsonObject each pass through it before parsing. All
 * members are static and keep no state.
 */
#include "editor/views/QJDragData.h"

#include "editor/QJPasteboardTypes.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveLimits.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QMimeData>
#include <QUrl>

QByteArray QJDragData::archivedDataWithString(const QString &string)
{
    return QJKeyedArchiver::archivedDataWithRootObject(string);
}

std::optional<QByteArray> QJDragData::cappedData(const QMimeData &data, const QString &type, qsizetype cap)
{
    if (!data.hasFormat(type))
        return std::nullopt;
    QByteArray bytes = data.data(type);
    if (bytes.size() > cap) {
        QJLog::log("dragData", QStringLiteral("The drag's %1 data is %2 bytes, more than the %3 taken; it is ignored.")
                                   .arg(type)
                                   .arg(bytes.size())
                                   .arg(cap));
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> QJDragData::archivedString(const QMimeData &data, const QString &type)
{
    const auto bytes = cappedData(data, type, maxArchivedStringBytes);
    if (!bytes)
        return std::nullopt;
    // The decoder is held to the same byte cap, 16 objects and a depth of 4, and accepts only a
    // string class at the root.
    QJArchiveLimits limits;
    limits.maxInputBytes = maxArchivedStringBytes;
    limits.maxObjects = 16;
    limits.maxDepth = 4;
    QJKeyedUnarchiver coder(*bytes, limits);
    const QVariant value =
        coder.isValid() ? coder.decodeObject("root", QJAcceptedClasses{QStringLiteral("NSString")}) : QVariant();
    // An invalid archive decodes to an empty QVariant and fails this check like any other root
    // that is not a string.
    if (value.metaType() != QMetaType::fromType<QString>()) {
        QJLog::log("dragData", QStringLiteral("The drag's %1 data holds no archived string; it is ignored.").arg(type));
        return std::nullopt;
    }
    return value.toString();
}

QStringList QJDragData::filePaths(const QMimeData &data)
{
    // The capped bytes only gate the read; the paths themselves come from the data's URL list.
    if (!cappedData(data, QJPasteboardTypes::FileNamesType, maxFileListBytes))
        return {};
    QStringList paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

std::optional<QJsonObject> QJDragData::jsonObject(const QMimeData &data)
{
    // When the JSON type is absent the plain-string type is read, and if that is absent too
    // cappedData returns nothing.
    const QString type = data.hasFormat(QJPasteboardTypes::JSONType) ? QJPasteboardTypes::JSONType
                                                                      : QJPasteboardTypes::PlainStringType;
    const auto bytes = cappedData(data, type, maxJSONBytes);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Parse errors, arrays and scalars all give nothing, without a log line.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
