#pragma once

#include <QStringList>

class QJFrameworkLoader;

// `cairns publish`: publishes one page from its saved-template file, or a
// whole site folder, into an output folder that opens in a browser. Exit
// codes: 0 published, 1 usage, 2 input unreadable or refused (nothing
// written), 3 published with problems (one stderr line each).
class QJPublishCommand
{
public:
    static int run(QJFrameworkLoader &loader, const QStringList &arguments);
};
