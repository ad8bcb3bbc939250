#pragma once

#include <QStringList>

class QJFrameworkLoader;

// `cairns update check|install`: checks the library's blocks (and the plug-in)
// for updates and installs them: a line on stdout per block with news, one on
// stderr per feed or package that could not be read and block not updated, a
// download's progress on a terminal, and the update log with --verbose.
// Exit codes: 0 done, 1 usage, 2 no such block, 3 done with problems (a feed
// refused or unreadable, a block not updated, a --library folder missing).
class QJUpdateCommand
{
public:
    static int run(QJFrameworkLoader &loader, const QStringList &arguments);
};
