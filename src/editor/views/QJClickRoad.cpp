/*
 * Turns overlay clicks into selection, picking and in-place editing, and keeps the edited
 * element's preview height matched to its editor. mouseUp maps the window point to a selectable
 * block through the lookup, clickAtSlice selects that block, and clickAtNode picks the element
 * under the point or, on a further click on the same editable pick, starts editing. Every change
 * of selection or pick first stops editing. The editing flag, the weakly held node and the last
 * written id and height are shared with the snapshot handler set up by followSnapshots.
 */
#include "editor/views/QJClickRoad.h"

#include "editor/controllers/QJNodeSearches.h"
#include "editor/controllers/QJPreviewLookup.h"
#include "editor/controllers/QJSelectionController.h"
#include "editor/views/QJLayoutMirror.h"
#include "editor/views/QJWebControlHost.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"

QJClickRoad::QJClickRoad(QJWebControlHost &host, QJSelectionController &selection, const QJPreviewLookup &lookup,
                         QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_selection(selection)
    , m_lookup(lookup)
{
}

void QJClickRoad::mouseDown()
{
    m_host.doCloseAllPopovers();
}

void QJClickRoad::mouseUp(QPointF windowPoint)
{
    // The page shows before its script has reported where anything stands: a
    // click made then is answered by the first report.
    if (const QJLayoutMirror *mirror = m_lookup.mirror(); mirror && mirror->generation() == 0) {
        m_heldClick = windowPoint;
        return;
    }
    // The block under the mouse, or the nearest selectable block around it.
    clickAtSlice(QJNodeSearches::selectableContainerOf(m_lookup.sliceAtPoint(windowPoint)), windowPoint);
}

void QJClickRoad::clickAtSlice(const std::shared_ptr<QJNode> &slice, QPointF windowPoint)
{
    if (!slice) {
        m_selection.setSelection(nullptr);
        m_selection.setPick(nullptr);
        stopEditing();
        return;
    }
    // A click inside the already selected block leaves editing as it is, so the pick step alone
    // decides what the click does.
    if (m_selection.selection() != slice) {
        m_selection.setSelection(slice);
        stopEditing();
    }
    clickAtNode(m_lookup.nodeAtPoint(windowPoint), slice);
}

void QJClickRoad::clickAtNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &)
{
    // A click on a new element picks it, and a click on the element already picked starts editing
    // if it is editable. For example, a first click on A picks A, a second edits it, and a third
    // changes nothing because startEditing returns while editing.
    if (!node) {
        m_selection.setPick(nullptr);
        stopEditing();
    } else if (m_selection.pick() != node) {
        m_selection.setPick(node);
        stopEditing();
    } else if (!node->isEditable()) {
        stopEditing();
    } else {
        startEditing(node);
    }
}

void QJClickRoad::doStartEditing()
{
    if (auto picked = m_selection.pick())
        startEditing(picked);
}

void QJClickRoad::doStopEditing()
{
    stopEditing();
}

std::shared_ptr<QJNode> QJClickRoad::editingNode() const
{
    return m_selection.nodeOnPage(m_editingNode);
}

void QJClickRoad::startEditing(const std::shared_ptr<QJNode> &node)
{
    if (m_editing || !node)
        return;
    m_editing = true;
    m_editingNode = node;
    node->setEditing(true);
    node->setNeedsDisplay();
    // The height is written before listeners hear of the new editor.
    updateEditingNode();
    emit textEditViewChanged();
    m_host.updateToolbarAndInfo();
}

void QJClickRoad::stopEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    // Clearing the stored height makes the next edit write its height even when it equals this
    // one.
    m_writtenHeight.clear();
    // A node that left the page while edited still closes its editor.
    const auto node = m_editingNode.lock();
    if (!node)
        return;
    node->setEditing(false);
    m_editingNode.reset();
    emit textEditViewChanged();
    m_host.updateToolbarAndInfo();
    m_host.makeOverlayFirstResponder();
}

void QJClickRoad::updateEditingNode()
{
    const auto node = editingNode();
    if (!m_editing || !node || !m_lookup.domNodeForNode(node) || std::dynamic_pointer_cast<QJNodeImage>(node))
        return;
    // Every element answers its editor's height and ignores the width.
    const double height = node->heightWithWidth(100.0f) + node->borderWidthTop() + node->paddingWidthTop()
        + node->borderWidthBottom() + node->paddingWidthBottom();
    const QString id = node->innerElementId();
    // Rounded to whole pixels: a height of 57.6 gives "58px".
    const QString value = QString::asprintf("%0.0fpx", height);
    // The same id and value as the last write cause no new write.
    if (id != m_writtenId || value != m_writtenHeight) {
        m_host.setStyleProperty(id, QStringLiteral("height"), value);
        m_writtenId = id;
        m_writtenHeight = value;
    }
    node->updateEditingView();
}

void QJClickRoad::followSnapshots(const QJLayoutMirror &mirror)
{
    connect(&mirror, &QJLayoutMirror::changed, this, [this, &mirror] {
        // A reload dropped the height written before.
        if (mirror.lastSnapshotWasFull())
            m_writtenHeight.clear();
        updateEditingNode();
        // The held click is cleared before it is replayed, so mouseUp can hold a new one without
        // replaying the old one again.
        if (const std::optional<QPointF> click = std::exchange(m_heldClick, std::nullopt))
            mouseUp(*click);
    });
}
