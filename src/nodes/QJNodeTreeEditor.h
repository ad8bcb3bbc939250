/*
 * Declares the tree operations as static functions that take the node to work on as the owner
 * argument, so the node class can forward its operations of the same names here. The counts and
 * most navigation take the owner as const. childWithUid and the edits take it mutable, except
 * freeContainerWithIndex, which takes it as const, and removeNode and removeNodes, which take no
 * owner. Children are passed and returned as shared_ptr, and NodeList names a list of them.
 */
#pragma once

#include <QList>
#include <QString>

#include <memory>

// Declared only: the owner is passed by reference and nodes by shared_ptr, and neither needs the
// complete type here.
class QJNode;

// The tree operations of a node: navigation, inserting, replacing and removing
// children (each refused, with a log line, when it would break the tree), and
// counts over the subtree. The node's operations of the same names call these.
class QJNodeTreeEditor
{
public:
    using NodeList = QList<std::shared_ptr<QJNode>>;

    // Navigation.
    static std::shared_ptr<QJNode> firstChild(const QJNode &owner);
    static std::shared_ptr<QJNode> lastChild(const QJNode &owner);
    static std::shared_ptr<QJNode> prevSibling(const QJNode &owner);
    static std::shared_ptr<QJNode> nextSibling(const QJNode &owner);
    static std::shared_ptr<QJNode> childWithUid(QJNode &owner, const QString &uid);
    static bool isAncestorOf(const QJNode &owner, const std::shared_ptr<const QJNode> &node);
    static bool isInsideLockedNode(const QJNode &owner);

    // Edits.
    static void insertNodeBefore(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                 const std::shared_ptr<QJNode> &anchor);
    static void insertNodeAfter(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                const std::shared_ptr<QJNode> &anchor);
    static void addNode(QJNode &owner, const std::shared_ptr<QJNode> &node);
    static void replaceChildNode(QJNode &owner, const std::shared_ptr<QJNode> &oldNode,
                                 const std::shared_ptr<QJNode> &newNode);
    static void removeFromParent(QJNode &owner);
    static void removeNode(const std::shared_ptr<QJNode> &node);
    static void removeNodes(const NodeList &nodes);
    static std::shared_ptr<QJNode> freeContainerWithIndex(const QJNode &owner, int index);
    static void placeNode(QJNode &owner, const std::shared_ptr<QJNode> &node, int index);

    // Counts.
    static int nodeCount(const QJNode &owner);
    static int imageNodeCount(const QJNode &owner);
    static int textNodeCount(const QJNode &owner);
    static int htmlNodeCount(const QJNode &owner);

private:
    // Gives the position as qsizetype, the type of Qt list positions, which insertChildAt and
    // insertNodeBeside also take. It takes a raw pointer, so callers need no shared_ptr to the
    // child.
    static qsizetype indexOfChild(const QJNode &owner, const QJNode *child);
    static bool acceptsChild(const QJNode &owner, const std::shared_ptr<QJNode> &node, const char *operation);
    static void insertChildAt(QJNode &owner, const std::shared_ptr<QJNode> &node, qsizetype index);
    static void insertNodeBeside(QJNode &owner, const std::shared_ptr<QJNode> &node,
                                 const std::shared_ptr<QJNode> &anchor, qsizetype offset, const char *operation);
};
