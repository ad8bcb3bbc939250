/*
 * Keeps the selection and the pick as weak pointers and resolves each one through nodeOnPage every
 * time it is read, so a node that has been destroyed or has left the host's root reads as none.
 * The setters compare against that resolved value, mark the affected nodes for redisplay and then
 * notify the host. Every keyboard move first tries selectFirstWhenNothingSelected and otherwise
 * walks the tree with QJNodeSearches.
 */
#include "editor/controllers/QJSelectionController.h"

#include "editor/controllers/QJNodeSearches.h"
#include "editor/controllers/QJSelectionHost.h"
#include "nodes/QJNode.h"

QJSelectionController::QJSelectionController(QJSelectionHost &host)
    : m_host(host)
{
}

std::shared_ptr<QJNode> QJSelectionController::nodeOnPage(const std::weak_ptr<QJNode> &mark) const
{
    auto node = mark.lock();
    const auto root = m_host.rootNode();
    // A null root, for example before a page is loaded, makes every mark read as none.
    if (!node || !root || !root->isAncestorOf(node))
        return nullptr;
    return node;
}

std::shared_ptr<QJNode> QJSelectionController::selection() const
{
    return nodeOnPage(m_selection);
}

std::shared_ptr<QJNode> QJSelectionController::pick() const
{
    return nodeOnPage(m_pick);
}

void QJSelectionController::setSelection(const std::shared_ptr<QJNode> &node)
{
    // The comparison uses the resolved value, so a node that left the page and then returned is
    // stored again and redrawn.
    const auto previous = selection();
    if (node == previous)
        return;
    m_selection = node;
    // When a pick existed, setPick already notifies the host, so the host hears twice for a single
    // selection change.
    setPick(nullptr);
    // The frame and the cached preview of both blocks show the selection.
    if (previous) {
        previous->flushInnerCache();
        previous->setNeedsDisplay();
    }
    if (node) {
        node->flushInnerCache();
        node->setNeedsDisplay();
    }
    m_host.updateToolbarAndInfo();
}

void QJSelectionController::setPick(const std::shared_ptr<QJNode> &node)
{
    // The check runs on the argument, so a non-pickable node clears the pick just as a null one
    // does.
    const auto value = node && node->isPickable() ? node : nullptr;
    const auto previous = pick();
    if (value == previous)
        return;
    m_pick = value;
    if (previous)
        previous->setNeedsDisplay();
    if (node)
        node->setNeedsDisplay();
    m_host.updateToolbarAndInfo();
}

void QJSelectionController::setSelectionWithUid(const QString &uid)
{
    setSelection(QJNodeSearches::nodeWithUid(m_host.rootNode(), uid));
}

bool QJSelectionController::selectFirstWhenNothingSelected()
{
    if (selection())
        return false;
    // Answers true even when the page has no selectable block, so the key still counts as handled
    // and does nothing more.
    setSelection(QJNodeSearches::selectableChildOf(m_host.rootNode()));
    return true;
}

void QJSelectionController::selectOut()
{
    if (selectFirstWhenNothingSelected())
        return;
    if (auto parent = QJNodeSearches::selectableParentOf(selection()))
        setSelection(parent);
}

void QJSelectionController::selectIn()
{
    if (selectFirstWhenNothingSelected())
        return;
    if (auto child = QJNodeSearches::selectableChildOf(selection()))
        setSelection(child);
}

void QJSelectionController::selectSibling(bool next)
{
    if (selectFirstWhenNothingSelected())
        return;
    const auto current = selection();
    if (auto sibling = next ? QJNodeSearches::selectableNextSiblingOf(current)
                            : QJNodeSearches::selectablePrevSiblingOf(current))
        setSelection(sibling);
    else
        selectOut();
}

void QJSelectionController::selectDown()
{
    // Down steps to the next sibling and Up to the previous one.
    selectSibling(true);
}

void QJSelectionController::selectUp()
{
    selectSibling(false);
}

void QJSelectionController::selectBesideParent(bool next)
{
    if (selectFirstWhenNothingSelected())
        return;
    // The selection's parent is one column; its sibling the neighbouring one.
    const auto parent = selection()->_parent();
    const auto column = parent ? (next ? parent->nextSibling() : parent->prevSibling()) : nullptr;
    if (auto child = QJNodeSearches::selectableChildOf(column))
        setSelection(child);
    else
        selectOut();
}

void QJSelectionController::selectRight()
{
    // Right goes to the parent's next sibling and Left to its previous one.
    selectBesideParent(true);
}

void QJSelectionController::selectLeft()
{
    selectBesideParent(false);
}
