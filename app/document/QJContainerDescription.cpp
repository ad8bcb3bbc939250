#include "document/QJContainerDescription.h"

#include <QJsonValue>

QJsonObject QJContainerDescription::toJson() const
{
    QJsonObject fileMap;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        fileMap.insert(it.key(), it.value());
    QJsonObject subMap;
    for (const QJContainerDescription &sub : subsandwiches)
        subMap.insert(sub.name, sub.toJson());
    return {{QStringLiteral("type"), type},
            {QStringLiteral("filling"), QString::fromLatin1(filling.toBase64())},
            {QStringLiteral("files"), fileMap},
            {QStringLiteral("subsandwiches"), subMap}};
}

bool QJContainerDescription::fromJson(const QJsonObject &object, QJContainerDescription *description,
                                      QString *error, int depth)
{
    if (depth > maximumNesting) {
        *error = QStringLiteral("sub-containers nest deeper than %1 levels").arg(maximumNesting);
        return false;
    }
    const QJsonValue filling = object.value(QStringLiteral("filling"));
    const QJsonValue files = object.value(QStringLiteral("files"));
    const QJsonValue subs = object.value(QStringLiteral("subsandwiches"));
    auto decoded = QByteArray::fromBase64Encoding(filling.toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!filling.isString() || !decoded || !files.isObject() || !subs.isObject()) {
        *error = QStringLiteral("a container description lacks its filling, files or sub-containers");
        return false;
    }
    description->type = object.value(QStringLiteral("type")).toString();
    description->filling = *decoded;
    const QJsonObject fileMap = files.toObject();
    for (auto it = fileMap.constBegin(); it != fileMap.constEnd(); ++it) {
        if (!isPlainName(it.key()) || !it.value().isString()) {
            *error = QStringLiteral("a container names a file '%1' that is no plain file name").arg(it.key());
            return false;
        }
        description->files.insert(it.key(), it.value().toString());
    }
    const QJsonObject subMap = subs.toObject();
    for (auto it = subMap.constBegin(); it != subMap.constEnd(); ++it) {
        QJContainerDescription sub;
        sub.name = it.key();
        if (!isPlainName(sub.name) || !it.value().isObject()) {
            *error = QStringLiteral("a container names a sub-container '%1' that is no plain file name").arg(sub.name);
            return false;
        }
        if (!fromJson(it.value().toObject(), &sub, error, depth + 1))
            return false;
        description->subsandwiches.push_back(std::move(sub));
    }
    return true;
}

bool QJContainerDescription::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
