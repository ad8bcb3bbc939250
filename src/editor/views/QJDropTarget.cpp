/*
 * Decides, while a drag moves over the page editor, where a drop would land and whether it would
 * copy, add, move or replace, then performs the drop. draggingEntered resets the state.
 * draggingUpdated runs on each movement and stores the container, the hover child with its Above,
 * Below or Inside hint, and any element to be replaced. performDragOperation reads that stored
 * state to build the dragged node and to place, copy or move it, and draggingEnded hands the page
 * root to QJPageWalks::clearAll. Each step picks the drag's type from a fixed order of preferred
 * types.
 */
#include "editor/views/QJDropTarget.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJNodeSearches.h"
#include "editor/controllers/QJPageWalks.h"
#include "editor/views/QJDragData.h"
#include "editor/views/QJImageFileChooser.h"
#include "editor/views/QJJsonDrop.h"
#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "nodes/QJCairnsImageSaving.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJSlice.h"
#include "kit/library/QJSlicesController.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeCloud.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJTopNode.h"

#include <QFileInfo>
#include <QMimeData>

namespace T = QJPasteboardTypes;

namespace {

// Hover hints written into a node's hover state; isAbove and isBelow compare against these values.
enum Hint { None = 0, Above = 1, Below = 2, Inside = 3 };

// The first type in the order that the drag offers. It is a null string when there is no data or
// nothing matches, and callers test for that with isNull.
QString firstOffered(const QJDragInfo &drag, const QStringList &order)
{
    if (!drag.data)
        return QString();
    for (const QString &type : order) {
        if (drag.data->hasFormat(type))
            return type;
    }
    return QString();
}

bool isJSONType(const QString &type)
{
    return type == T::JSONType || type == T::PlainStringType;
}

bool isLibraryType(const QString &type)
{
    return type == T::QJCairnsSliceDragType || type == T::QJCairnsTemplateDragType
        || type == T::QJCairnsUserCairnDragType;
}

bool isPictureType(const QString &type)
{
    return type == T::FileNamesType || type == T::QJCairnsMediaDragType;
}

template <class A, class B, class Node>
bool isEither(const std::shared_ptr<Node> &node)
{
    return std::dynamic_pointer_cast<A>(node) || std::dynamic_pointer_cast<B>(node);
}

// A file of the user block's bundle named by one of its images: a single
// name, for a regular file inside the bundle's resources. Null otherwise.
QString bundleImagePath(const QJSlice &userBlock, const QString &name)
{
    // Only one plain name is taken: empty names, names containing a slash, "." and ".." all give a
    // null path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString path = NSString::stringByAppendingPathComponent(userBlock.resourcePath(), name);
    // A name with no regular file behind it also gives null.
    return QFileInfo(path).isFile() ? path : QString();
}

void setHint(const std::shared_ptr<QJNode> &node, int hint)
{
    // A null node is ignored, so callers may pass a previous hint holder that may be empty.
    if (node)
        node->changeHoverState(hint);
}

} // namespace

QJDropTarget::QJDropTarget(QJMainViewController &controller)
    : m_controller(controller)
{
}

// Types ---------------------------------------------------------------------------------

const QStringList &QJDropTarget::types()
{
    // The order used when building the dropped node: file names, library and media types all come
    // before a node uid.
    static const QStringList order{T::FileNamesType,           T::QJCairnsSliceDragType, T::QJCairnsTemplateDragType,
                                   T::QJCairnsUserCairnDragType, T::QJCairnsMediaDragType, T::CairnsNodeUidType,
                                   T::JSONType,                T::PlainStringType};
    return order;
}

const QStringList &QJDropTarget::targetingTypes()
{
    // The order used while targeting puts the node uid second. A drag that offers both a library
    // type and a uid is therefore targeted as a block drag but built from the library type.
    static const QStringList order{T::FileNamesType,           T::CairnsNodeUidType,      T::QJCairnsSliceDragType,
                                   T::QJCairnsTemplateDragType, T::QJCairnsUserCairnDragType, T::QJCairnsMediaDragType,
                                   T::JSONType,                T::PlainStringType};
    return order;
}

QString QJDropTarget::type(const QJDragInfo &drag)
{
    return firstOffered(drag, types());
}

QString QJDropTarget::targetingType(const QJDragInfo &drag)
{
    return firstOffered(drag, targetingTypes());
}

std::optional<QJsonObject> QJDropTarget::jsonDict(const QJDragInfo &drag)
{
    // Gives nothing unless the type chosen by the drop order is JSON or plain text, so a drag that
    // also offers file names is not read as JSON.
    if (!isJSONType(type(drag)))
        return std::nullopt;
    return QJDragData::jsonObject(*drag.data);
}

// Predicates -----------------------------------------------------------------------------

bool QJDropTarget::isAbove() const
{
    const auto child = hoverChild();
    // The hint is read from the hover child's own hover state, which the updates set.
    return child && child->hoverState() == Above;
}

bool QJDropTarget::isBelow() const
{
    const auto child = hoverChild();
    return child && child->hoverState() == Below;
}

bool QJDropTarget::isOver() const
{
    // Also true when there is no hover child.
    return !isAbove() && !isBelow();
}

// A block from another editor is copied, and a user block is always copied. A block from this
// editor is copied only when its source allows nothing but copying.
bool QJDropTarget::isCopy(const QJDragInfo &drag)
{
    const QString t = type(drag);
    if (t == T::CairnsNodeUidType && !drag.fromSelf)
        return true;
    if (t == T::QJCairnsUserCairnDragType)
        return true;
    return drag.copyOnly && t == T::CairnsNodeUidType;
}

// Every type except a node uid and a user block adds a newly built node.
bool QJDropTarget::isAdd(const QJDragInfo &drag)
{
    const QString t = type(drag);
    return t != T::CairnsNodeUidType && t != T::QJCairnsUserCairnDragType;
}

bool QJDropTarget::isMove(const QJDragInfo &drag)
{
    // A node uid is moved unless its source allows only copying.
    return !drag.copyOnly && type(drag) == T::CairnsNodeUidType;
}

// Targeting ------------------------------------------------------------------------------

Qt::DropAction QJDropTarget::draggingEntered(const QJDragInfo &drag)
{
    // Resetting the container makes the first update treat its container as new and compute a
    // fresh answer.
    m_dragNode.reset();
    m_hoverNode.reset();
    m_hoverChild.reset();
    const QString t = targetingType(drag);
    if (t == T::CairnsNodeUidType) {
        // Any selection is dropped while a block is dragged over the page.
        m_controller.setSelection(nullptr);
        return isCopy(drag) ? Qt::CopyAction : Qt::MoveAction;
    }
    if (isJSONType(t)) {
        // JSON or plain text that holds no JSON object is refused.
        if (!jsonDict(drag))
            return Qt::IgnoreAction;
        m_controller.clickRoad().stopEditing();
        return Qt::CopyAction;
    }
    // File drops are decided by the updates that follow.
    if (t == T::FileNamesType)
        return Qt::IgnoreAction;
    // Other types end any editing and are answered as a copy.
    m_controller.clickRoad().stopEditing();
    return Qt::CopyAction;
}

std::shared_ptr<QJNode> QJDropTarget::draggedNodeOnThisPage(const QJDragInfo &drag) const
{
    const auto uid = QJDragData::archivedString(*drag.data, T::CairnsNodeUidType);
    // The uid is looked up only under this page's root, so a block from another editor gives
    // nothing.
    return uid ? QJNodeSearches::nodeWithUid(m_controller.root(), *uid) : nullptr;
}

std::shared_ptr<QJNode> QJDropTarget::replacementTarget(const QJDragInfo &drag, const QString &type) const
{
    // Only an element that the lookup calls replaceable can be replaced. Pictures replace an image
    // element. JSON with the cairn id "cloud" replaces a cloud or text element, and JSON with
    // "cloudImage" replaces a cloud image or image element.
    const auto element = m_controller.lookup().replaceableNodeAtPoint(drag.windowPoint);
    if (!element)
        return nullptr;
    if (isPictureType(type))
        return std::dynamic_pointer_cast<QJNodeImage>(element) ? element : nullptr;
    if (!isJSONType(type))
        return nullptr;
    const auto json = jsonDict(drag);
    const QString id = json ? QJJsonDrop::cairnId(*json) : QString();
    if (id == QLatin1String("cloud") && isEither<QJNodeCloud, QJNodeText>(element))
        return element;
    if (id == QLatin1String("cloudImage") && isEither<QJNodeCloudImage, QJNodeImage>(element))
        return element;
    return nullptr;
}

Qt::DropAction QJDropTarget::draggingUpdated(const QJDragInfo &drag)
{
    // The replacement is found afresh on each update; the previous one is kept only so its hint
    // can be cleared.
    const auto previousReplacement = std::exchange(m_replacingNode, nullptr);
    m_replacing = false;
    // A replacement target that is no longer one loses its hint.
    const auto dropStaleReplacement = [&] {
        if (previousReplacement && previousReplacement != m_replacingNode)
            setHint(previousReplacement, None);
    };
    // No drop is offered while an element is being edited.
    if (m_controller.clickRoad().editing()) {
        dropStaleReplacement();
        return Qt::IgnoreAction;
    }

    const QString t = targetingType(drag);
    Qt::DropAction operation = Qt::MoveAction;
    if (t == T::CairnsNodeUidType) {
        m_controller.setSelection(nullptr);
        operation = isCopy(drag) ? Qt::CopyAction : Qt::MoveAction;
    } else if (isJSONType(t) && jsonDict(drag)) {
        operation = Qt::CopyAction;
    }
    // A copy-only source turns every answer into a copy.
    if (drag.copyOnly)
        operation = Qt::CopyAction;
    if (t.isNull()) {
        dropStaleReplacement();
        return Qt::IgnoreAction;
    }

    const auto root = m_controller.root();
    std::shared_ptr<QJNode> target;
    // A replacement leaves target empty, so the container falls back to the page root below.
    if (const auto element = replacementTarget(drag, t)) {
        m_replacing = true;
        m_replacingNode = element;
        setHint(element, Inside);
    } else {
        target = m_controller.lookup().firstFreeContainerAtPoint(drag.windowPoint);
    }
    // This runs after the new replacement is stored, so a target that stays the same keeps its
    // Inside hint.
    dropStaleReplacement();

    // A block moved into itself goes to the first free container above it.
    if (isMove(drag) && target && target != root) {
        const auto dragged = draggedNodeOnThisPage(drag);
        if (dragged && dragged != root && (target == dragged || dragged->isAncestorOf(target)))
            target = QJNodeSearches::firstFreeContainerOfNode(dragged->_parent());
    }
    if (!target)
        target = root;
    // With no page root there is nothing to drop into.
    if (!target)
        return Qt::IgnoreAction;

    const double y = m_controller.documentPointFromWindowPoint(drag.windowPoint).y();
    std::shared_ptr<QJNode> child = m_controller.lookup().childOfNodeAtPoint(target, drag.windowPoint);
    if (child) {
        const QRectF box = m_controller.lookup().boxForNode(child);
        // Example: a child box at y 100 with height 40 has its middle at 120, so y 110 hints Above
        // and y 130 hints Below.
        setHint(child, y < box.y() + box.height() * 0.5 ? Above : Below);
    } else if (target != root) {
        setHint(target, Inside);
        child = target;
    } else {
        const QRectF box = m_controller.lookup().boxForNode(root);
        // On the root itself, a y less than the box's top goes above the first child and a y
        // greater than its bottom goes below the last child. Anything else goes inside the root.
        if (y < box.top() && root->firstChild()) {
            child = root->firstChild();
            setHint(child, Above);
        } else if (y > box.bottom() && root->lastChild()) {
            child = root->lastChild();
            setHint(child, Below);
        } else {
            child = root;
            setHint(child, Inside);
        }
    }
    const auto container = target;

    // The old hover child loses its hint only when the hover child changes; the new one was
    // already hinted above.
    if (const auto previous = hoverChild(); child != previous) {
        setHint(previous, None);
        m_hoverChild = child;
    }
    // For the same container as last time the answer is not recomputed. A cached refusal stays a
    // refusal; otherwise this update's operation is returned.
    if (container == dragNode())
        return m_containerAnswer == Qt::IgnoreAction ? Qt::IgnoreAction : operation;
    m_dragNode = container;

    if (t == T::CairnsNodeUidType) {
        const auto dragged = draggedNodeOnThisPage(drag);
        // A block from another page's editor.
        if (!dragged)
            return m_containerAnswer = Qt::CopyAction;
        // The refusal is cached, so this container check runs only when the container changes.
        if (!dragged->canMoveInsideOf(container))
            return m_containerAnswer = Qt::IgnoreAction;
    }
    // Both the previous and the new hover container redraw, so the old highlight goes and the new
    // one shows.
    if (const auto previous = m_hoverNode.lock(); previous && previous != container)
        previous->setNeedsDisplay();
    m_hoverNode = container;
    container->setNeedsDisplay();
    return m_containerAnswer = operation;
}

void QJDropTarget::draggingEnded()
{
    QJPageWalks::clearAll(m_controller.root());
}

// The dragged node -------------------------------------------------------------------------

std::shared_ptr<QJNode> QJDropTarget::imageNodeForPath(const QString &path)
{
    // When nothing is being replaced, a new image block is built. The picture URL is kept so that
    // performDragOperation can set it on the block's first child after placing the block.
    if (!m_replacing) {
        auto block = QJNode::nodeWithSliceUid(QStringLiteral("image"));
        if (!block)
            return nullptr;
        block->setPlugin(m_controller.plugin());
        block->populateTemplate();
        m_dragImageURL = QUrl::fromLocalFile(path);
        return block;
    }
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(m_replacingNode);
    if (!image)
        return nullptr;
    // The undo record is saved before the image changes. The replaced image is returned, and
    // performDragOperation treats that as already done.
    m_controller.saveUndoStateWithNode(image, QStringLiteral("imageName"), QStringLiteral("Image Change"));
    image->setImageWithUrl(QUrl::fromLocalFile(path));
    return image;
}

std::shared_ptr<QJNode> QJDropTarget::nodeFromJSON(const QJsonObject &json)
{
    const QString id = QJJsonDrop::cairnId(json);
    // A JSON object without a cairn id builds nothing.
    if (id.isNull())
        return nullptr;
    const QList<QJsonObject> children = QJJsonDrop::childProperties(json);
    const auto element = m_replacingNode;
    // Content for the element under the drop, set in place without an undo record.
    if (m_replacing && id == QLatin1String("cloud") && isEither<QJNodeCloud, QJNodeText>(element)) {
        if (children.size() == 1)
            QJJsonDrop::setProperties(*element, children.first());
        return element;
    }
    if (m_replacing && id == QLatin1String("cloudImage") && isEither<QJNodeCloudImage, QJNodeImage>(element)) {
        if (children.size() == 1)
            QJJsonDrop::setProperties(*element, children.first());
        return element;
    }
    // Any other id ends the replacement, so performDragOperation places the new node instead of
    // stopping early.
    m_replacing = false;
    m_replacingNode.reset();
    const auto node = QJNode::nodeWithSliceUid(id);
    if (!node)
        return nullptr;
    node->setPlugin(m_controller.plugin());
    node->populateTemplate();
    QJJsonDrop::setProperties(*node, QJJsonDrop::properties(json));
    const auto nodeChildren = node->_children();
    // Child properties pair with children by index, up to the shorter list: three sets on a block
    // with two children fill both children and skip the third set.
    for (qsizetype i = 0; i < children.size() && i < nodeChildren.size(); ++i)
        QJJsonDrop::setProperties(*nodeChildren.at(i), children.at(i));
    return node;
}

std::shared_ptr<QJNode> QJDropTarget::nodeBeingDragged(const QJDragInfo &drag)
{
    // Cleared first so that a picture URL from an earlier drop is never applied to this one.
    m_dragImageURL.clear();
    const QString t = type(drag);
    if (t.isNull())
        return nullptr;
    // Library items are named by an archived uid and built from their template.
    if (isLibraryType(t)) {
        const auto id = QJDragData::archivedString(*drag.data, t);
        const auto node = id ? QJNode::nodeWithSliceUid(*id) : nullptr;
        if (node)
            node->populateTemplate();
        return node;
    }
    if (isPictureType(t)) {
        QStringList paths;
        if (t == T::QJCairnsMediaDragType) {
            // Media paths pass the same test as dropped files.
            if (const auto path = QJDragData::archivedString(*drag.data, t))
                paths.append(*path);
        } else {
            paths = QJDragData::filePaths(*drag.data);
        }
        // QJImageFileChooser gives the first image among the paths; with no image, no node is
        // built.
        const QString path = QJImageFileChooser::firstImagePathIn(paths);
        return path.isNull() ? nullptr : imageNodeForPath(path);
    }
    if (t == T::CairnsNodeUidType) {
        // A dragged block is found in its source editor's page, which is this page when the drag
        // comes from itself.
        if (!drag.source)
            return nullptr;
        const auto uid = QJDragData::archivedString(*drag.data, t);
        return uid ? QJNodeSearches::nodeWithUid(drag.source->root(), *uid) : nullptr;
    }
    // Only JSON or plain text remains at this point.
    const auto json = jsonDict(drag);
    return json ? nodeFromJSON(*json) : nullptr;
}

// The drop -------------------------------------------------------------------------------------

void QJDropTarget::replaceImagesIn(const std::shared_ptr<QJNode> &node, const QJSlice &userBlock)
{
    if (!node)
        return;
    // A named image takes the bundle file of that name, or is cleared when that file is missing.
    // The walk continues into every child.
    if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(node); image && !image->imageName().isNull()) {
        const QString path = bundleImagePath(userBlock, image->imageName());
        if (path.isNull())
            image->clear();
        else
            image->setImageWithUrl(QUrl::fromLocalFile(path));
    }
    for (const auto &child : node->_children())
        replaceImagesIn(child, userBlock);
}

void QJDropTarget::importUserBlockImages(const QJSlice &userBlock) const
{
    const auto root = m_controller.root();
    // Without a store, missing pictures are still logged, but none are added.
    const auto store = root ? root->sandwichController() : nullptr;
    for (const QString &name : userBlock.images()) {
        const QString path = bundleImagePath(userBlock, name);
        if (path.isNull()) {
            QJLog::log("performDragOperation",
                       QStringLiteral("The user block %1 has no picture %2; it is skipped.").arg(userBlock.uid(), name));
            continue;
        }
        if (store)
            store->addImage(QUrl::fromLocalFile(path), name);
    }
}

std::shared_ptr<QJNode> QJDropTarget::copyForDrop(const std::shared_ptr<QJNode> &node, const QJDragInfo &drag)
{
    const QString t = type(drag);
    const auto root = m_controller.root();
    std::shared_ptr<QJSlice> userBlock;
    // A block from another editor brings its pictures into this page's store. A user block's
    // pictures come from its bundle further down instead.
    if (!drag.fromSelf && t != T::QJCairnsUserCairnDragType) {
        // A block from another page brings its pictures into this page's store.
        if (const auto store = root ? root->sandwichController() : nullptr) {
            const QVariantMap images = node->imageDictionary();
            for (auto it = images.cbegin(); it != images.cend(); ++it)
                store->addImage(it.value().toUrl(), it.key());
        }
    }
    if (t == T::QJCairnsUserCairnDragType) {
        const auto id = QJDragData::archivedString(*drag.data, t);
        userBlock = id ? QJSlicesController::itemForUid(*id) : nullptr;
        if (userBlock)
            importUserBlockImages(*userBlock);
    }
    std::shared_ptr<QJNode> copy;
    // The node is duplicated into place by the same Above, Below and container rules that place
    // uses.
    if (const auto child = hoverChild(); isAbove())
        copy = m_controller.duplicateNodeBefore(node, child);
    else if (isBelow())
        copy = m_controller.duplicateNodeAfter(node, child);
    else
        copy = m_controller.duplicateNodeToParent(node, dragNode() ? dragNode() : std::shared_ptr<QJNode>(root));
    if (!copy)
        return nullptr;
    // The copy's image elements are pointed at the files in the user block's bundle.
    if (userBlock)
        replaceImagesIn(copy, *userBlock);
    copy->flushCaches();
    return copy;
}

void QJDropTarget::place(const std::shared_ptr<QJNode> &node, bool move)
{
    const auto child = hoverChild();
    // Without a container the drop goes into the page root.
    const std::shared_ptr<QJNode> container = dragNode() ? dragNode() : std::shared_ptr<QJNode>(m_controller.root());
    if (isAbove())
        move ? m_controller.moveNodeBefore(node, child) : m_controller.addNodeBefore(node, child);
    else if (isBelow())
        move ? m_controller.moveNodeAfter(node, child) : m_controller.addNodeAfter(node, child);
    else
        move ? m_controller.moveNodeToParent(node, container) : m_controller.addNodeToParent(node, container);
}

bool QJDropTarget::performDragOperation(const QJDragInfo &drag)
{
    std::shared_ptr<QJNode> node = nodeBeingDragged(drag);
    if (!node)
        return false;
    // A replacement was already applied while the node was built, so there is nothing to place.
    if (node == m_replacingNode)
        return true;
    // The refusal of a copy into the block's own subtree is checked again here:
    // targeting answers it only when the container changes.
    if (const auto container = dragNode(); type(drag) == T::CairnsNodeUidType && container
        && QJNodeSearches::nodeWithUid(m_controller.root(), node->uid()) == node && !node->canMoveInsideOf(container)) {
        QJLog::log("performDragOperation", QStringLiteral("A block cannot be dropped inside itself."));
        return false;
    }
    // A copy is duplicated straight into place by copyForDrop, and the later steps act on that
    // copy.
    if (isCopy(drag)) {
        node = copyForDrop(node, drag);
        if (!node)
            return false;
    }
    if (isAdd(drag))
        place(node, false);
    if (isMove(drag))
        place(node, true);
    // A new block may land out of sight (a drop beside a narrow block goes to
    // the page's end): the view goes to it once the preview shows it.
    if (isCopy(drag) || isAdd(drag))
        m_controller.updateWebViewRevealing(node);
    // A picture from a file or media drag goes into the new block's first child only after the
    // block is placed, and is scaled there.
    if (!m_dragImageURL.isEmpty()) {
        if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(node->firstChild())) {
            image->setImageWithUrl(m_dragImageURL);
            image->autoScale();
        } else {
            QJLog::log("performDragOperation",
                       QStringLiteral("The image block's first element is no image element; the picture is not placed."));
        }
        m_dragImageURL.clear();
    }
    // The dropped block becomes the selection and its first child becomes the pick.
    m_controller.setSelection(node);
    m_controller.setPick(node->firstChild());
    return true;
}
