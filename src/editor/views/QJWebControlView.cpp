/*
 * Turns input on the transparent editing surface into editor actions. Presses, releases and wheel
 * turns leave as signals. A left-button move past the drag distance starts at most one block drag
 * per press. Keys go first to a key map built for each event; edit commands, shortcuts and drops
 * go to the controller, its plugin, the page views or the drop target. Every one of these paths
 * goes through the controller given to setController, and without one each handler does nothing or
 * ignores the event.
 */
#include "editor/views/QJWebControlView.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJNodeSearches.h"
#include "editor/views/QJDragData.h"
#include "editor/views/QJDropTarget.h"
#include "editor/views/QJKeyMap.h"
#include "editor/views/QJNodeDragData.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJPreviewSurface.h"
#include "foundation/QJNotificationCenter.h"
#include "host/ui/RWTextView.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// Strong focus and accepted drops make the surface, not the web view beneath it, receive the keys
// and the drags.
QJWebControlView::QJWebControlView(QWidget *clip) : QWidget(clip)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

QJWebControlView::~QJWebControlView() = default;

void QJWebControlView::setController(QJMainViewController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    // The drop target is bound to one controller, so it is made anew on each change and released
    // when the controller is cleared.
    m_dropTarget = controller ? std::make_unique<QJDropTarget>(*controller) : nullptr;
}

// Mouse ----------------------------------------------------------------------------------

void QJWebControlView::mousePressEvent(QMouseEvent *event)
{
    // The press point is kept so that a drag starts from where the button went down, not from
    // where the pointer is once the threshold is passed.
    m_pressPoint = event->position();
    m_draggedThisPress = false;
    emit pressed(event->position());
}

void QJWebControlView::mouseMoveEvent(QMouseEvent *event)
{
    // Example: with a drag distance of 10, a move 6 right and 5 down (Manhattan length 11) starts
    // the drag; 4 right and 5 down does not.
    if (!(event->buttons() & Qt::LeftButton) || m_draggedThisPress
        || (event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_draggedThisPress = true;
    // The press point goes into window coordinates because the lookup's hit test takes window
    // points.
    dragOut(mapTo(window(), m_pressPoint));
}

void QJWebControlView::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->position());
}

void QJWebControlView::wheelEvent(QWheelEvent *event)
{
    emit wheelTurned(event->angleDelta());
}

QPixmap QJWebControlView::sliceImageOfNode(const std::shared_ptr<QJNode> &node) const
{
    auto *preview = m_controller ? m_controller->webView() : nullptr;
    const auto frame = m_controller ? m_controller->lookup().mezDOMNodeForNode(node) : std::nullopt;
    if (!preview || !frame || frame->box.width() < 1 || frame->box.height() < 1)
        return QPixmap();
    // The engine draws only what the viewport shows: the rest stays transparent.
    QWidget *web = preview->widget();
    // The frame box is in this surface's coordinates; it is mapped into the web widget to find the
    // part the engine shows.
    const QRect box = frame->box.toAlignedRect();
    const QRect visible = QRect(mapTo(web, box.topLeft()), box.size()).intersected(web->rect());
    QPixmap image(box.size());
    image.fill(Qt::transparent);
    if (!visible.isEmpty()) {
        // A failed grab makes the whole snapshot null, which stops a drag from starting.
        const QPixmap shot = web->grab(visible);
        if (shot.isNull())
            return QPixmap();
        QPainter painter(&image);
        // The grabbed part is placed at its offset inside the box: if the top 100 rows of the box
        // lie above the web view, the shot is drawn 100 rows down and the rows above it stay
        // transparent.
        painter.drawPixmap(mapFrom(web, visible.topLeft()) - box.topLeft(), shot);
    }
    return image;
}

void QJWebControlView::dragOut(QPointF windowPoint)
{
    // No block can be dragged out while a text element is being edited in place.
    if (!m_controller || m_controller->clickRoad().editing())
        return;
    // Cleared first, even when nothing can be dragged.
    m_controller->setSelection(nullptr);
    // The hit under the press is widened to the nearest block that can be dragged; with none, the
    // drag ends here.
    const auto node = QJNodeSearches::draggableParentOf(m_controller->lookup().sliceAtPoint(windowPoint));
    if (!node)
        return;
    const QPixmap snapshot = sliceImageOfNode(node);
    if (snapshot.isNull())
        return;
    // The box is present here, because the snapshot is non-null only when the frame was found.
    const QRectF box = m_controller->lookup().mezDOMNodeForNode(node)->box;
    QPixmap image(snapshot.size());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The drag image is the snapshot at three-quarters opacity.
        painter.setOpacity(0.75);
        painter.drawPixmap(0, 0, snapshot);
    }
    auto *data = new QJNodeDragData(this);
    // The data carries only the node's uid, under the node type, and not the node itself.
    data->setData(QJPasteboardTypes::CairnsNodeUidType, QJDragData::archivedDataWithString(node->uid()));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(image);
    // The image lies over the block where the drag began.
    drag->setHotSpot((mapFrom(window(), windowPoint) - box.topLeft()).toPoint());
    // Move is the default action; exec returns only when the drag has ended.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// Keys and edit commands ------------------------------------------------------------------

bool QJWebControlView::handleKeyEvent(const QKeyEvent &event)
{
    if (!m_controller)
        return false;
    // The key map is built for each event with this surface as its host, so its shortcuts act
    // through the do… operations below.
    QJKeyMap keys(*this, m_controller->selectionController());
    return keys.handleKeyEvent(event);
}

void QJWebControlView::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyEvent(*event))
        return;
    // The standard interpretation: the two delete keys are commands, other
    // keys go up to the parent widgets (the host's shortcuts).
    if (event->key() == Qt::Key_Backspace)
        deleteBackward();
    else if (event->key() == Qt::Key_Delete)
        deleteForward();
    else
        QWidget::keyPressEvent(event);
}

// Each edit command does nothing without a controller.
void QJWebControlView::copy()
{
    if (m_controller)
        m_controller->copy();
}

void QJWebControlView::cut()
{
    if (m_controller)
        m_controller->cut();
}

void QJWebControlView::paste()
{
    if (m_controller)
        m_controller->paste();
}

void QJWebControlView::deleteSlice()
{
    if (m_controller)
        m_controller->deleteSlice();
}

void QJWebControlView::clear()
{
    // Clear and both delete commands all remove the selected block in the same way.
    deleteSlice();
}

void QJWebControlView::deleteForward()
{
    deleteSlice();
}

void QJWebControlView::deleteBackward()
{
    deleteSlice();
}

// The library popovers and the side view belong to the page's views.
namespace {

QJCairnsKitPluginViews *pageViewsOf(const QJMainViewController *controller)
{
    // Null without a controller; callers then skip the action.
    return controller ? QJCairnsKitPluginViews::of(controller->plugin().get()) : nullptr;
}

} // namespace

void QJWebControlView::doPopoverCairnsLibrary()
{
    if (auto *views = pageViewsOf(m_controller))
        views->doPopoverCairnsLibrary();
}

void QJWebControlView::doPopoverTemplatesLibrary()
{
    if (auto *views = pageViewsOf(m_controller))
        views->doPopoverTemplatesLibrary();
}

void QJWebControlView::doPopoverMediaLibrary()
{
    if (auto *views = pageViewsOf(m_controller))
        views->doPopoverMediaLibrary();
}

void QJWebControlView::doToggleSideView()
{
    if (auto *views = pageViewsOf(m_controller))
        views->doToggleSideView();
}

void QJWebControlView::doDevReloadLibrary()
{
    // Reloading the library and changing the view mode go to the page's plugin directly, not to
    // its views.
    if (const auto page = m_controller ? m_controller->plugin() : nullptr)
        page->doDevReloadLibrary();
}

void QJWebControlView::setViewMode(unsigned mode)
{
    if (const auto page = m_controller ? m_controller->plugin() : nullptr)
        page->setViewMode(mode);
}

// Drops ---------------------------------------------------------------------------------------

QJDragInfo QJWebControlView::dragInfo(const QDropEvent &event) const
{
    QJDragInfo drag;
    drag.data = event.mimeData();
    drag.windowPoint = mapTo(window(), event.position());
    // The drag is copy-only when the source allows nothing but copy; a source that also allows a
    // move is not copy-only.
    drag.copyOnly = event.possibleActions() == Qt::CopyAction;
    // Only an editing surface of this process names its page: the platform's
    // drag source, else the one the data was made by.
    auto *source = qobject_cast<QJWebControlView *>(event.source());
    // The data's own source is consulted only when the event's source is not an editing surface.
    if (const auto *blockData = qobject_cast<const QJNodeDragData *>(event.mimeData()); !source && blockData)
        source = blockData->source();
    if (source) {
        drag.source = source->controller();
        // fromSelf marks a drag that began on this same surface.
        drag.fromSelf = source == this;
    }
    return drag;
}

void QJWebControlView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dropTarget)
        return event->ignore();
    const QJDragInfo drag = dragInfo(*event);
    // The target hears of the entry before the type check, even for a drag that is then ignored.
    const Qt::DropAction action = m_dropTarget->draggingEntered(drag);
    // The moves that follow decide; a drag without a known type is not followed.
    if (QJDropTarget::targetingType(drag).isNull())
        return event->ignore();
    // An ignore action from the target leaves Qt's proposed action in place, while the entry is
    // still accepted.
    if (action != Qt::IgnoreAction)
        event->setDropAction(action);
    event->accept();
}

void QJWebControlView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_dropTarget)
        return event->ignore();
    const Qt::DropAction action = m_dropTarget->draggingUpdated(dragInfo(*event));
    // Ignoring refuses only this position; Qt still delivers the moves that follow.
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void QJWebControlView::dragLeaveEvent(QDragLeaveEvent *)
{
    // The pointer has left, so no drop follows and the target's drag state ends.
    if (m_dropTarget)
        m_dropTarget->draggingEnded();
}

void QJWebControlView::dropEvent(QDropEvent *event)
{
    if (!m_dropTarget)
        return event->ignore();
    const QJDragInfo drag = dragInfo(*event);
    const bool taken = m_dropTarget->performDragOperation(drag);
    // The target's drag state ends whether or not the drop was taken.
    m_dropTarget->draggingEnded();
    if (!taken)
        return event->ignore();
    // The source removes nothing: a move was made here, in the page tree.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// The text view's reports ---------------------------------------------------------------------

RWTextView *QJWebControlView::textView() const
{
    // Only an edit view of the node text editor kind has a text view; any other kind gives none.
    const auto editor = m_controller ? std::dynamic_pointer_cast<QJNodeTextEditor>(m_controller->textEditView())
                                     : nullptr;
    return editor ? editor->textView() : nullptr;
}

RWTextViewPluginClient *QJWebControlView::pluginForTextView(RWTextView *)
{
    // The page's plugin serves as the text view's plugin client.
    return m_controller ? m_controller->plugin().get() : nullptr;
}

void QJWebControlView::textDidChange(RWTextView *view)
{
    if (!m_controller)
        return;
    // Text from another view (a field of the inspector) rebuilds the preview.
    if (!m_controller->clickRoad().editing() || textView() != view) {
        m_controller->flush();
        m_controller->refresh();
    }
    // The editing node is updated in both cases, after any rebuild.
    m_controller->clickRoad().updateEditingNode();
    if (const auto page = m_controller->plugin())
        page->broadcastPluginChanged();
}

void QJWebControlView::textViewDidChangeSelection(RWTextView *view)
{
    if (!m_controller)
        return;
    m_controller->updateToolbarAndInfo();
    // The qualified call runs the plugin client's own handling, bypassing any override in the
    // page.
    if (const auto page = m_controller->plugin())
        page->RWTextViewPluginClient::textViewDidChangeSelection(view);
    // The media notice names the edited element's view, which can differ from the view that
    // reported.
    if (auto *edited = textView())
        QJNotificationCenter::defaultCenter().post(RWTextView::mediaChangedNotification, edited,
                                                   {{RWTextView::mediaKey, edited->currentMedia()}});
}

void QJWebControlView::clickedOnCell(RWTextView *view, const QVariant &cell, const QRectF &inRect, qsizetype atIndex)
{
    if (const auto page = m_controller ? m_controller->plugin() : nullptr)
        page->RWTextViewPluginClient::textView(view, cell, inRect, atIndex);
    // The one-character selection is set even without a controller.
    view->setSelectedRange({atIndex, 1});
}

void QJWebControlView::doubleClickedOnCell(RWTextView *view, const QVariant &cell, const QRectF &inRect,
                                           qsizetype atIndex)
{
    // The plugin client hears of the double click first; only a cell whose value is a map then
    // posts the media notice.
    if (const auto page = m_controller ? m_controller->plugin() : nullptr)
        page->RWTextViewPluginClient::textView(view, cell, inRect, atIndex);
    // A picture's attributes are its attachment's value.
    if (cell.typeId() == QMetaType::QVariantMap)
        QJNotificationCenter::defaultCenter().post(RWTextView::mediaDoubleClickedNotification, view,
                                                   {{RWTextView::mediaKey, cell}});
}

void QJWebControlView::layoutDidComplete(RWTextView *)
{
    // The edited node follows each completed layout of its text.
    if (m_controller)
        m_controller->clickRoad().updateEditingNode();
}
