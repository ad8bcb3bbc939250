#pragma once

#include "editor/views/QJDragInfo.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>

#include <memory>
#include <optional>

class QJMainViewController;
class QJNode;
class QJSlice;

// Drops onto a page: while a drag moves over the preview it finds the
// container that would take the drop and the place in it, marks them with the
// drop hints the preview shows (1 above a child, 2 below it, 3 inside), and
// answers copy, move or none; on the drop it builds or finds the node, brings
// in its images and adds, copies or moves it through the controller's
// undoable edits, then selects it. A drop may instead replace an element's
// content in place. Boxes come from the layout mirror, so every answer is
// given within the event.
class QJDropTarget
{
public:
    explicit QJDropTarget(QJMainViewController &controller);

    // The types in the order the drop reads them, and in the order targeting
    // chooses them (they differ only in the place of the node uid type).
    static const QStringList &types();
    static const QStringList &targetingTypes();
    // The first type of the order the data offers; null for none.
    static QString type(const QJDragInfo &drag);
    static QString targetingType(const QJDragInfo &drag);
    // The JSON object of a JSON or plain-string drag; none otherwise.
    static std::optional<QJsonObject> jsonDict(const QJDragInfo &drag);

    bool isAbove() const;
    bool isBelow() const;
    bool isOver() const;
    static bool isCopy(const QJDragInfo &drag);
    static bool isAdd(const QJDragInfo &drag);
    static bool isMove(const QJDragInfo &drag);

    Qt::DropAction draggingEntered(const QJDragInfo &drag);
    Qt::DropAction draggingUpdated(const QJDragInfo &drag);
    // Every drop hint of the page back to none.
    void draggingEnded();
    // True when the drop was taken.
    bool performDragOperation(const QJDragInfo &drag);
    // The node the drop brings, built, found or replaced in place; none
    // refuses the drop.
    std::shared_ptr<QJNode> nodeBeingDragged(const QJDragInfo &drag);

    // Each image element of the subtree takes the file of its image name from
    // the user block's bundle, or clears its picture when the bundle has none.
    static void replaceImagesIn(const std::shared_ptr<QJNode> &node, const QJSlice &userBlock);

    std::shared_ptr<QJNode> dragNode() const { return m_dragNode.lock(); }
    std::shared_ptr<QJNode> hoverChild() const { return m_hoverChild.lock(); }
    bool replacing() const { return m_replacing; }
    std::shared_ptr<QJNode> replacingNode() const { return m_replacingNode; }

private:
    // The element under the point the drag may replace, or none.
    std::shared_ptr<QJNode> replacementTarget(const QJDragInfo &drag, const QString &type) const;
    // The dragged block of this page named by the drag's uid, or none.
    std::shared_ptr<QJNode> draggedNodeOnThisPage(const QJDragInfo &drag) const;
    std::shared_ptr<QJNode> nodeFromJSON(const QJsonObject &json);
    std::shared_ptr<QJNode> imageNodeForPath(const QString &path);
    // The copy a copying drop places by the hint, with its images brought in.
    std::shared_ptr<QJNode> copyForDrop(const std::shared_ptr<QJNode> &node, const QJDragInfo &drag);
    void importUserBlockImages(const QJSlice &userBlock) const;
    void place(const std::shared_ptr<QJNode> &node, bool move);

    QJMainViewController &m_controller;
    std::weak_ptr<QJNode> m_dragNode;
    std::weak_ptr<QJNode> m_hoverNode;
    std::weak_ptr<QJNode> m_hoverChild;
    bool m_replacing = false;
    std::shared_ptr<QJNode> m_replacingNode;
    QUrl m_dragImageURL;
    // The answer given when the container last changed: a refusal stands
    // until the container changes again.
    Qt::DropAction m_containerAnswer = Qt::IgnoreAction;
};
