#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QJMainViewController;
class QJNode;

// The page editor's undoable edits: structural ones (add, move, duplicate,
// remove) and single value changes by key path.
//
// Each edit is recorded in the document's undo manager before it changes the
// tree. A record is a string-keyed map naming nodes by uid (a key whose value
// is none is absent), so it stays good after the preview and the node objects
// around it were rebuilt; only a removal record holds its node, which lives as
// long as the record. Applying a record registers the opposite one, so every
// undo can be redone, and ends with the selection the record names. Structural
// edits write a banner to the document log.
class QJTreeEdits
{
public:
    // The record keys.
    static inline const QString uidKey = QStringLiteral("uid");
    static inline const QString keyPathKey = QStringLiteral("keyPath");
    static inline const QString valueKey = QStringLiteral("value");
    static inline const QString titleKey = QStringLiteral("title");
    static inline const QString selectionUidKey = QStringLiteral("selectionUid");
    static inline const QString parentUidKey = QStringLiteral("parentUid");
    static inline const QString prevSiblingUidKey = QStringLiteral("prevSiblingUid");
    static inline const QString nextSiblingUidKey = QStringLiteral("nextSiblingUid");
    static inline const QString nodeKey = QStringLiteral("node");

    explicit QJTreeEdits(QJMainViewController &controller);

    // Recording; each ends by telling the host that the page changed.
    void saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath, const QString &title);
    void saveUndoStateForAdd(const std::shared_ptr<QJNode> &node);
    void saveUndoStateForMove(const std::shared_ptr<QJNode> &node);
    void saveUndoStateForRemove(const std::shared_ptr<QJNode> &node);

    // Applying.
    void setStateWithKeyPath(const QVariantMap &state);
    void setStateWithAdd(const QVariantMap &state);
    void setStateWithMove(const QVariantMap &state);
    void setStateWithRemove(const QVariantMap &state);

    // Structural edits. An edit that cannot be made (an anchor without a
    // parent, a place inside the node itself) is logged and neither recorded
    // nor made.
    void addNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor, int offset);
    void addNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent);
    void moveNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor, int offset);
    void moveNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent);
    std::shared_ptr<QJNode> duplicateNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor,
                                          int offset);
    std::shared_ptr<QJNode> duplicateNodeToParent(const std::shared_ptr<QJNode> &node,
                                                  const std::shared_ptr<QJNode> &parent);

    // Removes a block whose parent's template may change, selecting its
    // nearest selectable neighbour (or ancestor) first.
    void clearNode(const std::shared_ptr<QJNode> &node);
    // Clears the picked image, else removes the selected block when it may
    // be deleted; nothing while editing in place.
    void deleteSlice();

    // A banner line in the page's document log; nothing without a store.
    void logBanner(const QString &message) const;

private:
    using Apply = void (QJMainViewController::*)(const QVariantMap &);

    // The record's common part: the node's uid and the selection's.
    QVariantMap baseRecord(const std::shared_ptr<QJNode> &node) const;
    // With the node's parent and siblings as they are now.
    QVariantMap placeRecord(const std::shared_ptr<QJNode> &node) const;
    void registerRecord(const QVariantMap &record, Apply apply, const QString &actionName);

    std::shared_ptr<QJNode> nodeWithUid(const QVariant &uid) const;
    // Puts a detached node back where a move or removal record says, after
    // checking that its parent is still on the page and outside the node;
    // answers false, logged, when it is not (nothing is then changed).
    bool canPutBack(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                    const char *operation) const;
    void putBack(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                 const QVariantMap &state) const;
    // Gives the node this page; answers the anchor's parent, or none (logged)
    // when the node cannot go beside the anchor.
    std::shared_ptr<QJNode> parentForPlacing(const std::shared_ptr<QJNode> &node,
                                             const std::shared_ptr<QJNode> &anchor, const char *operation) const;
    bool canPlaceInside(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent,
                        const char *operation) const;
    static bool isNewNode(const std::shared_ptr<QJNode> &node);
    // A copy of the node with fresh identities, given this page, its
    // addition recorded; none when the node cannot be copied.
    std::shared_ptr<QJNode> recordedCopy(const std::shared_ptr<QJNode> &node);
    void givePage(const std::shared_ptr<QJNode> &node) const;
    void selectUid(const QVariantMap &state);

    QJMainViewController &m_controller;
};
