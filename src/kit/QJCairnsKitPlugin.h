#pragma once

#include <QStringList>

// The page object. Only the install queue of block updates is kept so far: the
// uids of the block types whose downloaded updates wait to be installed (a uid
// may occur more than once). The update service fills it.
class QJCairnsKitPlugin
{
public:
    // A copy of the queue; its lock is held only to copy it, and nothing calls
    // the block library while holding it.
    static QStringList slicesToBeInstalled();
    static void setSlicesToBeInstalled(const QStringList &uids);
};
