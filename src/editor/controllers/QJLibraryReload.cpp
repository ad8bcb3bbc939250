/*
 * Reloads the block library for one page editor and rebuilds that page from it. It drops the
 * static definition caches and refills each given list. It re-instantiates the selected and picked
 * nodes and marks them again. Then it walks the page tree three times and queues one preview
 * update.
 */
#include "editor/controllers/QJLibraryReload.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJPageWalks.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJSlice.h"
#include "kit/library/QJSlicesController.h"
#include "nodes/QJTopNode.h"

void QJLibraryReload::reload(QJMainViewController &controller, const QList<std::shared_ptr<LibController>> &lists)
{
    QJSlice::reload();
    QJSlicesController::reload();
    for (const auto &list : lists) {
        // A null entry in the given list is skipped.
        if (list)
            QJCairnsKitPlugin::reloadLibController(*list);
    }

    // Both marks are taken first: selecting again clears the pick.
    const auto selected = controller.selection();
    const auto picked = controller.pick();
    if (selected) {
        selected->repopulateTemplate();
        // Clearing first makes the second call a change from none rather than a repeat of the same
        // node.
        controller.setSelection(nullptr);
        controller.setSelection(selected);
    }
    if (picked) {
        picked->repopulateTemplate();
        controller.setPick(picked);
    }

    // Whole passes, so that no node re-instantiates from a cache another node
    // has not dropped yet.
    const std::shared_ptr<QJNode> root = controller.root();
    QJPageWalks::makeAllChildrenPerformSelector(root, [](QJNode &node) { node.clearCachedSlicesNoPropogate(); });
    QJPageWalks::makeAllChildrenPerformSelector(root, [](QJNode &node) { node.flushCaches(); });
    QJPageWalks::makeAllChildrenPerformSelector(root, [](QJNode &node) { node.repopulateTemplate(); });
    controller.updateWebView();
}
