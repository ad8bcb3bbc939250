#pragma once

#include <QtGlobal>

// Where the framework's log lines go while a command runs. The framework
// writes them as info messages; a command shows them on stderr only when
// asked (--verbose), and then each distinct line once, so that without it
// stderr holds the command's own lines, one per problem. Qt's own warnings
// and debug lines ("QStandardPaths: XDG_RUNTIME_DIR not set ...") are for
// --verbose too: neither the program nor the framework writes any, so they
// are all Qt's. A fatal message always passes; Qt's picture
// readers' warnings show once each, as the framework's lines do.
class QJFrameworkLog
{
public:
    explicit QJFrameworkLog(bool verbose);
    ~QJFrameworkLog();
    QJFrameworkLog(const QJFrameworkLog &) = delete;
    QJFrameworkLog &operator=(const QJFrameworkLog &) = delete;

private:
    QtMessageHandler m_previous;
};
