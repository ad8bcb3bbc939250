#pragma once

#include <QList>

#include <memory>

class LibController;
class QJMainViewController;

// The developer's full reload of the block library for one page editor, in
// this order: the definition cache and the shared block list dropped; the
// library lists reloaded in the order given; the selected block re-instantiated
// from its re-read definition and selected again, then the picked element
// re-instantiated and picked again; three passes over the whole page tree
// (each node's used-definition cache dropped, then its caches flushed, then
// its template re-instantiated); and one rebuild of the preview. Main thread.
class QJLibraryReload
{
public:
    static void reload(QJMainViewController &controller, const QList<std::shared_ptr<LibController>> &lists);
};
