/*
 * Reads the resource lazily under one lock, so concurrent first calls read the file only once and
 * then share the stored text.
 */
#include "nodes/QJCachedResourceText.h"

#include "foundation/QJLog.h"
#include "kit/QJFrameworkResources.h"

#include <QFile>

QJCachedResourceText::QJCachedResourceText(QString name, QString type, QString fallback)
    : m_name(std::move(name))
    , m_type(std::move(type))
    , m_fallback(std::move(fallback))
{
}

QString QJCachedResourceText::text()
{
    std::lock_guard guard(m_lock);
    if (!m_text.isNull())
        return m_text;
    const QString path = QJFrameworkResources::pathForResource(m_name, m_type);
    QFile file(path);
    if (path.isNull() || !file.open(QIODevice::ReadOnly)) {
        // std::exchange sets the flag and answers its old value, so only the first failure is
        // logged.
        if (!std::exchange(m_logged, true))
            QJLog::log(m_name.toUtf8().constData(),
                       QStringLiteral("the default text resource %1.%2 cannot be read").arg(m_name, m_type));
        // m_text stays null, so the next call tries the file again.
        return m_fallback;
    }
    m_text = QString::fromUtf8(file.readAll());
    return m_text;
}
