#include "QJFrameworkLog.h"

#include <QSet>
#include <QString>

#include <mutex>

namespace {

QtMessageHandler previousHandler = nullptr;
bool showsLog = false;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && !showsLog)
        return;
    if (type == QtInfoMsg) {
        // Several outputs of one page read the same definitions and log the
        // same line. Background work may log too, hence the lock.
        static std::mutex lock;
        static QSet<QString> shown;
        std::lock_guard guard(lock);
        if (shown.contains(message))
            return;
        shown.insert(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QJFrameworkLog::QJFrameworkLog(bool verbose)
{
    showsLog = verbose;
    m_previous = qInstallMessageHandler(handler);
    previousHandler = m_previous;
}

QJFrameworkLog::~QJFrameworkLog()
{
    qInstallMessageHandler(m_previous);
}
