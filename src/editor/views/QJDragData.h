#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// Reads the data of a drag. Any program can offer bytes under our types, so
// each type's data is capped, archives are decoded with tight limits and only
// the classes expected, and every refusal writes one log line.
class QJDragData
{
public:
    // Caps on the bytes of one item: an archived id or path, JSON text, a
    // list of file addresses.
    static constexpr qsizetype maxArchivedStringBytes = 64 * 1024;
    static constexpr qsizetype maxJSONBytes = 1024 * 1024;
    static constexpr qsizetype maxFileListBytes = 1024 * 1024;

    // The keyed archive of a string, as the types carrying uids, ids and
    // paths hold it.
    static QByteArray archivedDataWithString(const QString &string);
    // The string archived under the type; none when the type is absent, too
    // large, or holds anything but an archived string.
    static std::optional<QString> archivedString(const QMimeData &data, const QString &type);
    // The local file paths of the file-names type, in order; addresses of
    // other schemes are left out.
    static QStringList filePaths(const QMimeData &data);
    // The JSON object of "text/json", else of the plain-string type; none when
    // neither holds an object.
    static std::optional<QJsonObject> jsonObject(const QMimeData &data);

private:
    // The type's bytes, or none (logged) when they pass the cap.
    static std::optional<QByteArray> cappedData(const QMimeData &data, const QString &type, qsizetype cap);
};
