#pragma once

#include <QStringList>

#include <functional>

// The uids of the blocks whose downloaded update waits to be installed, as the
// block types read it to mark themselves as needing an update. The update
// scheduler keeps the queue; it sits above the blocks with the page, so it
// answers for the queue here instead of being asked. Until it does, the queue
// is empty. Safe on any thread.
class QJInstallQueue
{
public:
    using Reader = std::function<QStringList()>;

    static QStringList slices();
    // Installs what answers for the queue; nullptr leaves it empty.
    static void setReader(Reader reader);
};
