/*
 * Implements the editor's undoable tree edits on top of the controller's page undo manager. Each
 * edit first builds a record map keyed by uid, then registers it through registerRecord. When undo
 * runs, the registered closure calls the matching setStateWith method on the controller. Each of
 * those methods registers the opposite record before changing the tree and finally restores the
 * recorded selection. The structural edits check their preconditions through isNewNode,
 * canPlaceInside and parentForPlacing, and undo checks its own through canPutBack. In every case a
 * refused edit is logged and leaves both the tree and the undo stack as they were.
 */
#include "editor/controllers/QJTreeEdits.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJNodeSearches.h"
#include "foundation/QJLog.h"
#include "foundation/QJUndoManager.h"
#include "nodes/QJCairnsImageSaving.h"
#include "page/QJCairnsKitPlugin.h"
#include "page/QJSandwich.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"

#include <QUrl>

namespace {

// These are passed to setActionName as the undo manager's label for each structural edit.
const QString kAddAction = QStringLiteral("Layout Addition");
const QString kMoveAction = QStringLiteral("Layout Move");
const QString kRemoveAction = QStringLiteral("Layout Remove");

void insertBeside(const std::shared_ptr<QJNode> &parent, const std::shared_ptr<QJNode> &node,
                  const std::shared_ptr<QJNode> &anchor, int offset)
{
    // A positive offset places the node after the anchor, and zero or a negative one places it
    // before: 1 goes after, while 0 and -1 both go before.
    if (offset > 0)
        parent->insertNodeAfter(node, anchor);
    else
        parent->insertNodeBefore(node, anchor);
}

// A child of parent itself with the uid. A former sibling that now lies deeper
// in the parent's subtree is no place to put a node back beside.
std::shared_ptr<QJNode> directChildWithUid(const std::shared_ptr<QJNode> &parent, const QVariant &uid)
{
    const QString text = uid.toString();
    // A missing record key reads as an invalid QVariant, whose toString is empty, so the lookup
    // falls through to the next choice.
    if (text.isEmpty())
        return nullptr;
    for (const auto &child : parent->_children()) {
        if (child->uid() == text)
            return child;
    }
    return nullptr;
}

void insertIfPresent(QVariantMap &record, const QString &key, const std::shared_ptr<QJNode> &node)
{
    // A null node or a null uid leaves the key out entirely, and readers then see an invalid
    // value.
    if (node && !node->uid().isNull())
        record.insert(key, node->uid());
}

} // namespace

QJTreeEdits::QJTreeEdits(QJMainViewController &controller)
    : m_controller(controller)
{
}

// Recording ------------------------------------------------------------------------

QVariantMap QJTreeEdits::baseRecord(const std::shared_ptr<QJNode> &node) const
{
    QVariantMap record;
    insertIfPresent(record, uidKey, node);
    // This is the selection at the moment of recording, so applying the record brings back the
    // selection that was current before the edit.
    insertIfPresent(record, selectionUidKey, m_controller.selection());
    return record;
}

QVariantMap QJTreeEdits::placeRecord(const std::shared_ptr<QJNode> &node) const
{
    QVariantMap record = baseRecord(node);
    // Dereferences node; every caller has already rejected null.
    insertIfPresent(record, parentUidKey, node->_parent());
    // Both neighbours are stored so that putBack can use whichever one is still a direct child
    // when the record is applied.
    insertIfPresent(record, prevSiblingUidKey, node->prevSibling());
    insertIfPresent(record, nextSiblingUidKey, node->nextSibling());
    return record;
}

void QJTreeEdits::registerRecord(const QVariantMap &record, Apply apply, const QString &actionName)
{
    const auto page = m_controller.plugin();
    // Without a page plugin nothing is recorded; with a plugin but no undo manager, only the
    // change broadcast happens.
    if (const auto undoManager = page ? page->sharedUndoManager() : nullptr) {
        // Weak: a record that outlives its editor does nothing.
        undoManager->registerUndo(&m_controller, [editor = m_controller.weak_from_this(), apply, record] {
            if (const auto controller = editor.lock())
                (controller.get()->*apply)(record);
        });
        undoManager->setActionName(actionName);
    }
    if (page)
        page->broadcastPluginChanged();
}

void QJTreeEdits::saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath,
                                        const QString &title)
{
    if (!node) {
        QJLog::log("saveUndoStateWithNode", QStringLiteral("no node for %1").arg(keyPath));
        return;
    }
    QVariantMap record = baseRecord(node);
    record.insert(keyPathKey, keyPath);
    record.insert(titleKey, title);
    // An absent value is recorded as absent, and undone by clearing.
    const QVariant value = node->valueForKeyPath(keyPath);
    if (value.isValid())
        record.insert(valueKey, value);
    // The title serves both as the record's title and as the undo action name.
    registerRecord(record, &QJMainViewController::setStateWithKeyPath, title);
}

void QJTreeEdits::saveUndoStateForAdd(const std::shared_ptr<QJNode> &node)
{
    if (!node)
        return;
    logBanner(QStringLiteral("Add (%1)").arg(node->nid()));
    // An addition needs only the uid, because undoing it finds the node and detaches it.
    registerRecord(baseRecord(node), &QJMainViewController::setStateWithAdd, kAddAction);
}

void QJTreeEdits::saveUndoStateForMove(const std::shared_ptr<QJNode> &node)
{
    if (!node)
        return;
    logBanner(QStringLiteral("Move (%1)").arg(node->nid()));
    registerRecord(placeRecord(node), &QJMainViewController::setStateWithMove, kMoveAction);
}

void QJTreeEdits::saveUndoStateForRemove(const std::shared_ptr<QJNode> &node)
{
    if (!node)
        return;
    logBanner(QStringLiteral("Remove (%1)").arg(node->nid()));
    QVariantMap record = placeRecord(node);
    // Stored upcast so it fits in a QVariant, then cast back with dynamic_pointer_cast on undo.
    // This reference keeps the detached subtree alive.
    record.insert(nodeKey, QVariant::fromValue(std::static_pointer_cast<QJArchivedObject>(node)));
    registerRecord(record, &QJMainViewController::setStateWithRemove, kRemoveAction);
}

// Applying -------------------------------------------------------------------------

std::shared_ptr<QJNode> QJTreeEdits::nodeWithUid(const QVariant &uid) const
{
    return QJNodeSearches::nodeWithUid(m_controller.root(), uid.toString());
}

void QJTreeEdits::selectUid(const QVariantMap &state)
{
    // An absent key gives a null QString, which clears the selection.
    m_controller.selectionController().setSelectionWithUid(state.value(selectionUidKey).toString());
}

void QJTreeEdits::setStateWithKeyPath(const QVariantMap &state)
{
    logBanner(QStringLiteral("Undo"));
    const QString keyPath = state.value(keyPathKey).toString();
    if (const auto node = nodeWithUid(state.value(uidKey))) {
        // The redo record is registered before the setter runs, so it captures the value as it is
        // now, not the restored one.
        saveUndoStateWithNode(node, keyPath, state.value(titleKey).toString());
        // The empty URL is the setter's way to clear a field or a custom entry.
        node->setValueForKeyPath(state.contains(valueKey) ? state.value(valueKey) : QVariant(QUrl()), keyPath);
    } else {
        QJLog::log("setStateWithKeyPath", QStringLiteral("no node %1 on the page").arg(state.value(uidKey).toString()));
    }
    // Runs even when the node was not found.
    selectUid(state);
}

void QJTreeEdits::setStateWithAdd(const QVariantMap &state)
{
    logBanner(QStringLiteral("Undo Add"));
    if (const auto node = nodeWithUid(state.value(uidKey))) {
        // Registered before the detach, so the removal record still sees the node's parent and
        // siblings.
        saveUndoStateForRemove(node);
        // In-place editing ends before the tree changes.
        m_controller.doStopEditing();
        node->removeFromParent();
    } else {
        QJLog::log("setStateWithAdd", QStringLiteral("no node %1 on the page").arg(state.value(uidKey).toString()));
    }
    selectUid(state);
}

void QJTreeEdits::setStateWithMove(const QVariantMap &state)
{
    logBanner(QStringLiteral("Undo Move"));
    const auto node = nodeWithUid(state.value(uidKey));
    if (!node) {
        QJLog::log("setStateWithMove", QStringLiteral("no node %1 on the page").arg(state.value(uidKey).toString()));
    } else if (const auto parent = nodeWithUid(state.value(parentUidKey));
               canPutBack(node, parent, "setStateWithMove")) {
        // Records the node's current place as the redo before detaching it.
        saveUndoStateForMove(node);
        m_controller.doStopEditing();
        const auto held = node;
        held->removeFromParent();
        putBack(held, parent, state);
    }
    selectUid(state);
}

void QJTreeEdits::setStateWithRemove(const QVariantMap &state)
{
    logBanner(QStringLiteral("Undo Remove"));
    const auto node =
        std::dynamic_pointer_cast<QJNode>(state.value(nodeKey).value<std::shared_ptr<QJArchivedObject>>());
    if (!node) {
        QJLog::log("setStateWithRemove", QStringLiteral("the record holds no node"));
    } else if (const auto parent = nodeWithUid(state.value(parentUidKey));
               canPutBack(node, parent, "setStateWithRemove")) {
        // Undoing this addition removes the node by its uid, which is how a restored removal is
        // redone.
        saveUndoStateForAdd(node);
        m_controller.doStopEditing();
        // Normally detached already; then this does nothing.
        node->removeFromParent();
        putBack(node, parent, state);
    }
    selectUid(state);
}

bool QJTreeEdits::canPutBack(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                             const char *operation) const
{
    // Detaching the node without a place to put it would lose it for good:
    // the tree stays as it is and no redo is registered.
    if (!parent) {
        QJLog::log(operation, QStringLiteral("the former parent of %1 is gone; it stays where it is").arg(node->uid()));
        return false;
    }
    // Putting the node under its own descendant would form a cycle.
    if (node->isAncestorOf(parent)) {
        QJLog::log(operation,
                   QStringLiteral("the former parent of %1 now lies inside it; it stays where it is").arg(node->uid()));
        return false;
    }
    return true;
}

void QJTreeEdits::putBack(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                          const QVariantMap &state) const
{
    // The previous sibling is preferred, then the next one, then the end of the parent. For
    // example, if the record names A before and B after, and A is gone while B is still a child,
    // the node goes before B; if both are gone, it becomes the last child.
    if (const auto prev = directChildWithUid(parent, state.value(prevSiblingUidKey)))
        parent->insertNodeAfter(node, prev);
    else if (const auto next = directChildWithUid(parent, state.value(nextSiblingUidKey)))
        parent->insertNodeBefore(node, next);
    else
        parent->addNode(node);
}

// Structural edits --------------------------------------------------------------------

void QJTreeEdits::givePage(const std::shared_ptr<QJNode> &node) const
{
    // Falls back to the root's plugin; when neither exists, the node is given null.
    std::shared_ptr<QJPagePlugin> page = m_controller.plugin();
    if (!page) {
        const auto root = m_controller.root();
        page = root ? root->plugin() : nullptr;
    }
    node->setPlugin(page);
}

bool QJTreeEdits::canPlaceInside(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                                 const char *operation) const
{
    if (!node || !parent) {
        QJLog::log(operation, QStringLiteral("no node or no place for it"));
        return false;
    }
    if (node->isAncestorOf(parent)) {
        QJLog::log(operation, QStringLiteral("%1 cannot be placed inside itself").arg(node->uid()));
        return false;
    }
    return true;
}

std::shared_ptr<QJNode> QJTreeEdits::parentForPlacing(const std::shared_ptr<QJNode> &node,
                                                      const std::shared_ptr<QJNode> &anchor,
                                                      const char *operation) const
{
    // A null anchor, or one without a parent, gives a null parent, which canPlaceInside logs as
    // having no place.
    const auto parent = anchor ? anchor->_parent() : nullptr;
    return canPlaceInside(node, parent, operation) ? parent : nullptr;
}

bool QJTreeEdits::isNewNode(const std::shared_ptr<QJNode> &node)
{
    // An addition's undo detaches the node; one taken from another parent
    // would then be lost from both places.
    if (node && !node->_parent())
        return true;
    QJLog::log("addNode", QStringLiteral("only a node without a parent can be added"));
    return false;
}

void QJTreeEdits::addNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor, int offset)
{
    if (!isNewNode(node))
        return;
    // Runs before the placement check, so even a refused node ends up with the page.
    givePage(node);
    if (const auto parent = parentForPlacing(node, anchor, "addNode")) {
        // Recorded before insertion, so the record holds the selection as it was before the
        // addition.
        saveUndoStateForAdd(node);
        insertBeside(parent, node, anchor, offset);
    }
}

void QJTreeEdits::addNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent)
{
    if (!isNewNode(node))
        return;
    givePage(node);
    if (!canPlaceInside(node, parent, "addNode"))
        return;
    saveUndoStateForAdd(node);
    parent->addNode(node);
}

void QJTreeEdits::moveNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor, int offset)
{
    // A move beside itself does nothing, and nothing is recorded.
    if (!node || node == anchor)
        return;
    givePage(node);
    // Taken before anything moves.
    const auto parent = parentForPlacing(node, anchor, "moveNode");
    if (!parent)
        return;
    // The record captures the old place before the detach, so undo can return the node there.
    saveUndoStateForMove(node);
    // Held while detached: the caller's pointer may be the only one besides
    // the old parent's.
    const auto held = node;
    held->removeFromParent();
    insertBeside(parent, held, anchor, offset);
}

void QJTreeEdits::moveNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent)
{
    if (!node)
        return;
    givePage(node);
    if (!canPlaceInside(node, parent, "moveNode"))
        return;
    // Recorded even when the node already is the parent's last child.
    saveUndoStateForMove(node);
    const auto held = node;
    held->removeFromParent();
    parent->addNode(held);
}

std::shared_ptr<QJNode> QJTreeEdits::recordedCopy(const std::shared_ptr<QJNode> &node)
{
    // Fresh identities all through the subtree: undoing the copy never
    // touches the original.
    const auto copy = node->copyWithZone();
    // A node that cannot be copied yields null, and nothing is recorded or inserted.
    if (copy) {
        givePage(copy);
        // Recorded as an addition of the copy's own uid, so undo detaches only the copy.
        saveUndoStateForAdd(copy);
    }
    return copy;
}

std::shared_ptr<QJNode> QJTreeEdits::duplicateNode(const std::shared_ptr<QJNode> &node,
                                                   const std::shared_ptr<QJNode> &anchor, int offset)
{
    if (!node)
        return nullptr;
    // Gives the page to the original node, not just to the copy.
    givePage(node);
    // There is no ancestor check: the copy is a new subtree and cannot contain the parent.
    const auto parent = anchor ? anchor->_parent() : nullptr;
    if (!parent) {
        QJLog::log("duplicateNode", QStringLiteral("the anchor has no parent"));
        return nullptr;
    }
    const auto copy = recordedCopy(node);
    if (copy)
        insertBeside(parent, copy, anchor, offset);
    return copy;
}

std::shared_ptr<QJNode> QJTreeEdits::duplicateNodeToParent(const std::shared_ptr<QJNode> &node,
                                                           const std::shared_ptr<QJNode> &parent)
{
    if (!node)
        return nullptr;
    givePage(node);
    if (!parent) {
        QJLog::log("duplicateNode", QStringLiteral("no parent to add the copy to"));
        return nullptr;
    }
    const auto copy = recordedCopy(node);
    if (copy)
        parent->addNode(copy);
    return copy;
}

// Removing ----------------------------------------------------------------------------

void QJTreeEdits::clearNode(const std::shared_ptr<QJNode> &node)
{
    const auto parent = node ? node->_parent() : nullptr;
    // Blocks whose parent's template is not mutable are left untouched and nothing is recorded.
    if (!parent || !parent->templateMutable())
        return;
    // Recorded while the node is still selected and attached, so undo restores both its place and
    // its selection.
    saveUndoStateForRemove(node);
    std::shared_ptr<QJNode> next;
    // The previous sibling is preferred, then the next, then the selectable parent; a neighbour
    // that is not selectable is skipped.
    if (const auto prev = node->prevSibling(); prev && prev->isSelectable())
        next = prev;
    else if (const auto after = node->nextSibling(); after && after->isSelectable())
        next = after;
    else
        next = QJNodeSearches::selectableParentOf(node);
    // The selection moves before the removal.
    m_controller.setSelection(next);
    QJNode::removeNode(node);
}

void QJTreeEdits::deleteSlice()
{
    // Nothing is recorded, changed or refreshed while in-place editing is active.
    if (m_controller.clickRoad().editing())
        return;
    if (const auto pick = m_controller.pick(); pick && pick->isClearable()) {
        // Records the image name, so undoing the clear writes it back through setStateWithKeyPath.
        saveUndoStateWithNode(pick, QStringLiteral("imageName"), QStringLiteral("Clear"));
        pick->clear();
    } else if (const auto selection = m_controller.selection(); selection && selection->isDeleteable()) {
        clearNode(selection);
    }
    // Runs even when neither branch applied.
    m_controller.updateToolbarAndInfo();
}

void QJTreeEdits::logBanner(const QString &message) const
{
    const auto root = m_controller.root();
    // A missing root, store or sandwich silently drops the banner.
    const auto store = root ? root->sandwichController() : nullptr;
    if (const auto sandwich = store ? store->qjSandwich() : nullptr)
        sandwich->log(QJLog::formatBanner(message));
}
