#pragma once

#include <QString>

#include <memory>

class QJNode;
class QJSelectionHost;

// The editor's two marks on the page tree: the selection (one block) and the
// pick (one element inside it), their side effects, and the keyboard moves
// between blocks. Both marks are weak: a node that was destroyed or left the
// page reads as none.
class QJSelectionController
{
public:
    explicit QJSelectionController(QJSelectionHost &host);

    std::shared_ptr<QJNode> selection() const;
    // Clears the pick and redraws the old and the new selection; nothing when
    // node already is the selection.
    void setSelection(const std::shared_ptr<QJNode> &node);
    std::shared_ptr<QJNode> pick() const;
    // Stores node when it is pickable, else none; redraws the old pick and node
    // itself, even when node was not stored.
    void setPick(const std::shared_ptr<QJNode> &node);
    // Selects the page's node with the uid; a null uid, or one no node carries,
    // clears the selection.
    void setSelectionWithUid(const QString &uid);

    // Keyboard navigation. Without a selection each selects the page's first
    // selectable block.
    void selectIn();
    void selectOut();
    void selectUp();
    void selectDown();
    void selectLeft();
    void selectRight();

    // The node behind a weak mark, none when it is gone or not on the page.
    std::shared_ptr<QJNode> nodeOnPage(const std::weak_ptr<QJNode> &mark) const;

private:
    // Selects the first selectable block of the page; answers whether there
    // was no selection (so the key has done its work).
    bool selectFirstWhenNothingSelected();
    // The next or previous selectable sibling, else out to the parent block.
    void selectSibling(bool next);
    // The first block of the neighbouring column, else out to the parent block.
    void selectBesideParent(bool next);

    QJSelectionHost &m_host;
    std::weak_ptr<QJNode> m_selection;
    std::weak_ptr<QJNode> m_pick;
};
