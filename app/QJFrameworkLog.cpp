#include "QJFrameworkLog.h"

#include <QSet>
#include <QString>

#include <mutex>

namespace {

QtMessageHandler previousHandler = nullptr;
bool showsLog = false;

// Qt's picture readers warn about each picture they cannot read; the framework
// reports the picture itself as a problem of its page, so their lines are shown
// once, like its own.
bool isPictureReaderLine(const QMessageLogContext &context)
{
    const QLatin1StringView category(context.category ? context.category : "");
    return category == QLatin1StringView("qt.gui.imageio") || category.startsWith(QLatin1StringView("qt.gui.imageio."));
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && !showsLog)
        return;
    if (type == QtInfoMsg || (type == QtWarningMsg && isPictureReaderLine(context))) {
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
