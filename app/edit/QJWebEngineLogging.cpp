#include "QJWebEngineLogging.h"

#include <QByteArray>

#include <cstdlib>

namespace {

// Puts ours before what the user set: Qt applies the last logging rule that
// matches, and Chromium keeps the last value of a repeated switch.
void prependTo(const char *variable, const QByteArray &ours, char separator)
{
    const QByteArray theirs = qgetenv(variable);
    const QByteArray value = theirs.isEmpty() ? ours : ours + separator + theirs;
    setenv(variable, value.constData(), 1);
}

} // namespace

void QJWebEngineLogging::quietUnless(bool verbose)
{
    if (verbose)
        return;
    prependTo("QT_LOGGING_RULES", "qt.webengine*=false", ';');
    prependTo("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3", ' ');
}
