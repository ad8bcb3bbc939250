#pragma once

#include "editor/views/QJKeyMapHost.h"
#include "host/ui/RWTextViewDelegate.h"

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <memory>

class QJDropTarget;
struct QJDragInfo;
class QJMainViewController;
class QJNode;
class QDropEvent;

// The editing surface over the preview: transparent, as large as the document,
// inside a viewport-sized clipping widget and moved by the negated scroll
// position, so that its coordinates are document coordinates. It takes the
// mouse, the keys, the edit commands and the drops in place of the web view;
// wheel events go on to the web view. While a text element is edited in place,
// its text view reports here.
class QJWebControlView : public QWidget, public RWTextViewDelegate, private QJKeyMapHost
{
    Q_OBJECT

public:
    explicit QJWebControlView(QWidget *clip);
    ~QJWebControlView() override;

    // The page editor controller; none detaches the surface.
    void setController(QJMainViewController *controller);
    QJMainViewController *controller() const { return m_controller; }
    // The drop half; none without a controller.
    QJDropTarget *dropTarget() const { return m_dropTarget.get(); }

    // What the keys do; false hands the key on.
    bool handleKeyEvent(const QKeyEvent &event);
    // A snapshot of the preview inside the block's frame box; a null pixmap
    // when the box is missing or under a pixel.
    QPixmap sliceImageOfNode(const std::shared_ptr<QJNode> &node) const;
    // Drags the block under the window point out of the page.
    void dragOut(QPointF windowPoint);

    // The text view of the text or raw HTML element edited in place; none
    // otherwise. The toolbar's formatting acts on it.
    RWTextView *textView() const;
    // The text view's reports.
    RWTextViewPluginClient *pluginForTextView(RWTextView *textView) override;
    // Rebuilds the preview unless the text came from the edited element's own
    // view (its editor shows it); then the edited element follows the
    // editor's height and the host hears of the change.
    void textDidChange(RWTextView *textView) override;
    void textViewDidChangeSelection(RWTextView *textView) override;
    // Selects the attachment's character.
    void clickedOnCell(RWTextView *textView, const QVariant &cell, const QRectF &inRect, qsizetype atIndex) override;
    void doubleClickedOnCell(RWTextView *textView, const QVariant &cell, const QRectF &inRect,
                             qsizetype atIndex) override;
    void layoutDidComplete(RWTextView *textView) override;

public slots:
    // The standard edit commands, found by name by the host's Edit menu.
    void copy();
    void cut();
    void paste();
    void clear();
    void deleteForward();
    void deleteBackward();

signals:
    void pressed(QPointF documentPoint);
    void released(QPointF documentPoint);
    void wheelTurned(QPoint angleDelta);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Backtab are keys of the key map here, never focus moves.
    bool focusNextPrevChild(bool) override { return false; }
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The page object's operations behind the shortcuts.
    void doPopoverCairnsLibrary() override;
    void doPopoverTemplatesLibrary() override;
    void doPopoverMediaLibrary() override;
    void doDevReloadLibrary() override;
    void doToggleSideView() override;
    void setViewMode(unsigned mode) override;

    QJDragInfo dragInfo(const QDropEvent &event) const;
    void deleteSlice();

    QJMainViewController *m_controller = nullptr;
    std::unique_ptr<QJDropTarget> m_dropTarget;
    QPointF m_pressPoint;
    // One drag out per press: Qt starts it once the pointer passes the drag distance.
    bool m_draggedThisPress = false;
};
