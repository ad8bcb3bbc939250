/*
 * Parses each report from the preview's script as JSON, applies an object to the layout mirror and
 * only then emits reported, so listeners find the mirror already updated.
 */
#include "editor/views/QJMirrorBridge.h"

#include "editor/views/QJLayoutMirror.h"
#include "foundation/QJLog.h"

#include <QJsonDocument>
#include <QJsonObject>

QJMirrorBridge::QJMirrorBridge(QJLayoutMirror &mirror, QObject *parent) : QObject(parent), m_mirror(mirror)
{
}

void QJMirrorBridge::report(const QString &message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (!document.isObject()) {
        QJLog::log("report", QStringLiteral("dropped a layout report that is no JSON object: %1").arg(error.errorString()));
        return;
    }
    m_mirror.applySnapshot(document.object());
    // The size counts the received string's UTF-16 units, not the parsed UTF-8 bytes; a report
    // without a string kind emits an empty kind.
    emit reported(document.object().value(QStringLiteral("kind")).toString(), message.size());
}
