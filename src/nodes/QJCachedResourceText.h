#pragma once

#include <QString>

#include <mutex>

// A framework text resource read as UTF-8 on first use and kept. An unreadable
// resource answers the fallback and is tried again on the next ask (a resource
// folder may appear later), but is logged the first time only, as every new
// element asks. Any thread.
class QJCachedResourceText
{
public:
    QJCachedResourceText(QString name, QString type, QString fallback);

    QString text();

private:
    const QString m_name;
    const QString m_type;
    const QString m_fallback;
    // Guards the two fields below; taken alone, held across the file read only.
    std::mutex m_lock;
    QString m_text;
    bool m_logged = false;
};
