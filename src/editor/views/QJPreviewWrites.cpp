/*
 * Builds the preview's write objects and the script that carries a batch of them. Every builder
 * goes through the two private write helpers, so each object has an "op" string and an "id". The
 * builders that carry a value add "value", and the style write also adds "property". script
 * serializes the whole array compactly and passes it as the argument of one cairnsPreview.apply
 * call.
 */
#include "editor/views/QJPreviewWrites.h"

#include <QJsonDocument>

namespace QJPreviewWrites {

namespace {

QJsonObject write(const char *op, const QString &id)
{
    return QJsonObject{{QStringLiteral("op"), QLatin1String(op)}, {QStringLiteral("id"), id}};
}

QJsonObject write(const char *op, const QString &id, const QString &value)
{
    QJsonObject object = write(op, id);
    object.insert(QStringLiteral("value"), value);
    return object;
}

} // namespace

QJsonObject setClassName(const QString &id, const QString &className)
{
    return write("class", id, className);
}

QJsonObject setStyleProperty(const QString &id, const QString &property, const QString &value)
{
    QJsonObject object = write("style", id, value);
    object.insert(QStringLiteral("property"), property);
    return object;
}

QJsonObject replaceOuterHTML(const QString &id, const QString &html)
{
    return write("outer", id, html);
}

QJsonObject replaceInnerHTML(const QString &id, const QString &html)
{
    return write("inner", id, html);
}

// The body write names no element, so its id is an empty string rather than a missing key.
QJsonObject replaceBody(const QString &html)
{
    return write("body", QString(), html);
}

QString script(const QJsonArray &writes)
{
    // JSON text is a valid script expression except for two line separators,
    // which the JSON writer leaves raw; escaping them keeps the literal one line.
    QString literal = QString::fromUtf8(QJsonDocument(writes).toJson(QJsonDocument::Compact));
    literal.replace(QChar(0x2028), QLatin1String("\\u2028")).replace(QChar(0x2029), QLatin1String("\\u2029"));
    return QStringLiteral("cairnsPreview.apply(%1);").arg(literal);
}

} // namespace QJPreviewWrites
