#pragma once

#include <QStringList>

class QJFrameworkLoader;

// `cairns site new|open|save`: makes, opens and saves site documents. Exit
// codes: 0 done, 1 usage, 2 the document cannot be opened or saved (it is left
// unchanged), 3 done, but a page's saved data was damaged and its original
// container is kept as a recovery copy.
class QJSiteCommand
{
public:
    static int run(QJFrameworkLoader &loader, const QStringList &arguments);
};
