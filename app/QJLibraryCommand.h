#pragma once

#include <QStringList>

class QJFrameworkLoader;

// `cairns library list|search|show|uninstall`: lists, searches, shows and
// uninstalls the blocks of the block library. Exit codes: 0 done, 1 usage,
// 2 no such block or the block is refused, 3 done, but a --library folder is
// missing.
class QJLibraryCommand
{
public:
    static int run(QJFrameworkLoader &loader, const QStringList &arguments);
};
