#pragma once

#include <QStringList>

// The page object. Only the install queue of block updates is answered so far:
// the uids of the block types whose downloaded updates wait to be installed,
// empty until the update service fills it.
class QJCairnsKitPlugin
{
public:
    static QStringList slicesToBeInstalled();
};
