#pragma once

#include <QStringList>

class QJFrameworkLoader;

// `cairns update check|install`: checks the library's blocks (and the plug-in)
// for updates and installs them, printing the update log lines as they come.
// Exit codes: 0 done, 1 usage, 2 no such block, 3 done with problems (a block
// not updated, a --library folder missing).
class QJUpdateCommand
{
public:
    static int run(QJFrameworkLoader &loader, const QStringList &arguments);
};
