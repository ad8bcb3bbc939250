#pragma once

#include <memory>

#include <QString>

class QJNode;

// The searches of the page tree that selection, navigation, drags and drops
// share. Each answers none for a none argument.
class QJNodeSearches
{
public:
    // The node of the tree under root (itself included) with the uid; none for
    // an empty uid.
    static std::shared_ptr<QJNode> nodeWithUid(const std::shared_ptr<QJNode> &root, const QString &uid);
    // The node itself when it is none or selectable, else selectableParentOf.
    static std::shared_ptr<QJNode> selectableContainerOf(const std::shared_ptr<QJNode> &node);
    // The nearest selectable ancestor.
    static std::shared_ptr<QJNode> selectableParentOf(const std::shared_ptr<QJNode> &node);
    // The first child when selectable, else its first selectable later sibling,
    // else the first answer found depth first below the children in order.
    static std::shared_ptr<QJNode> selectableChildOf(const std::shared_ptr<QJNode> &node);
    static std::shared_ptr<QJNode> selectableNextSiblingOf(const std::shared_ptr<QJNode> &node);
    // Earlier siblings, nearest first.
    static std::shared_ptr<QJNode> selectablePrevSiblingOf(const std::shared_ptr<QJNode> &node);
    // The node or its nearest ancestor that is selectable and sits in a parent
    // whose template may change (a block that can be dragged out).
    static std::shared_ptr<QJNode> draggableParentOf(const std::shared_ptr<QJNode> &node);
    // The node or its nearest ancestor that is not full, may change and is not
    // inside a locked block (where a dropped block can go).
    static std::shared_ptr<QJNode> firstFreeContainerOfNode(const std::shared_ptr<QJNode> &node);
    // The ancestor of below (itself included) that is a child of parent; none
    // when below is not below parent or is parent.
    static std::shared_ptr<QJNode> childOfNodeAroundNode(const std::shared_ptr<QJNode> &parent,
                                                         const std::shared_ptr<QJNode> &below);
    // The node or its nearest ancestor whose model tag is tag.
    static std::shared_ptr<QJNode> parentOfNodeWithTag(const std::shared_ptr<QJNode> &node, const QString &tag);
    static std::shared_ptr<QJNode> sliceOfNode(const std::shared_ptr<QJNode> &node);
};
