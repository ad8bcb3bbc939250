#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class QJLayoutMirror;
class QJNode;
class QJPreviewLookup;
class QJSelectionController;
class QJWebControlHost;

// What the overlay does with a click: select the block under the mouse, pick
// the element under it, and on a second click on the picked element edit it in
// place. It also keeps the edited element's preview box as tall as its editor.
class QJClickRoad : public QObject
{
    Q_OBJECT

public:
    QJClickRoad(QJWebControlHost &host, QJSelectionController &selection, const QJPreviewLookup &lookup,
                QObject *parent = nullptr);

    // A press only closes the popovers; the click acts on release.
    void mouseDown();
    // Before the preview's first layout report, the click waits for it.
    void mouseUp(QPointF windowPoint);
    void clickAtSlice(const std::shared_ptr<QJNode> &slice, QPointF windowPoint);
    void clickAtNode(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &inSlice);

    // The controller's editing actions: edit the pick, stop editing.
    void doStartEditing();
    void doStopEditing();

    // Nothing while an element is edited or for none.
    void startEditing(const std::shared_ptr<QJNode> &node);
    void stopEditing();
    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }
    // None once the node left the page.
    std::shared_ptr<QJNode> editingNode() const;
    void setEditingNode(const std::shared_ptr<QJNode> &node) { m_editingNode = node; }

    // Sets the edited element's preview height to its editor's height plus its
    // top and bottom borders and paddings; images size themselves.
    void updateEditingNode();
    // Runs updateEditingNode again on each snapshot, since a snapshot may carry
    // a new width that re-wraps the edited text.
    void followSnapshots(const QJLayoutMirror &mirror);

signals:
    // The controller's "textEditView" (the edited element's editor) changed.
    void textEditViewChanged();

private:
    QJWebControlHost &m_host;
    QJSelectionController &m_selection;
    const QJPreviewLookup &m_lookup;
    bool m_editing = false;
    std::weak_ptr<QJNode> m_editingNode;
    // The last height written, so a snapshot answering that write does not
    // write it again (and start another round trip).
    QString m_writtenId;
    QString m_writtenHeight;
    // A click made before the first report, in window coordinates.
    std::optional<QPointF> m_heldClick;
};
