#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The writes the page editor sends to the preview, and the one script call
// that carries a batch of them. Values travel inside a JSON literal, so markup
// and ids never become script.
namespace QJPreviewWrites {

QJsonObject setClassName(const QString &id, const QString &className);
QJsonObject setStyleProperty(const QString &id, const QString &property, const QString &value);
QJsonObject replaceOuterHTML(const QString &id, const QString &html);
QJsonObject replaceInnerHTML(const QString &id, const QString &html);
QJsonObject replaceBody(const QString &html);

// The script that applies the writes in order in the editor's script world.
QString script(const QJsonArray &writes);

} // namespace QJPreviewWrites
