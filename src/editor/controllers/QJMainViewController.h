#pragma once

#include "editor/controllers/QJNodeClipboard.h"
#include "editor/controllers/QJSelectionController.h"
#include "editor/controllers/QJTreeEdits.h"
#include "editor/controllers/QJUserCairnWriter.h"
#include "editor/controllers/QJSelectionHost.h"
#include "editor/controllers/QJPreviewLookup.h"
#include "editor/views/QJClickRoad.h"
#include "editor/views/QJWebControlHost.h"
#include "kit/QJPreviewEditor.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class QJCairnsKitPlugin;
class QJNode;
class QJNodeTextEditView;
class QJPreviewSurface;
class QJSaveCairnSheet;
class QJToolbarView;

// The controller of one page's editor: it holds the page root, builds and
// loads the preview document, hands the page model's writes to the preview in
// order, and keeps the class-wide registry through which the preview image
// scheme finds a page by its guid. Main thread, except the registry.
class QJMainViewController : public QObject,
                             public QJPreviewEditor,
                             public QJSelectionHost,
                             public QJWebControlHost,
                             public std::enable_shared_from_this<QJMainViewController>
{
    Q_OBJECT

public:
    QJMainViewController();
    ~QJMainViewController() override;

    // The registry: non-owning entries by page guid, every access under one
    // lock (taken alone).
    static void addController(const std::shared_ptr<QJMainViewController> &controller, const QString &uid);
    static void removeControllerWithUid(const QString &uid);
    static std::shared_ptr<QJMainViewController> controllerWithUid(const QString &uid);
    static QList<std::shared_ptr<QJMainViewController>> allControllers();

    // Runs after each batch of writes reaches a preview: the page model changed,
    // so the document's undo state may have too. Main thread; empty removes.
    static void setWritesObserver(std::function<void()> observer);

    // The style element every preview document carries, read once per process.
    static QString previewHead();

    // Outlets, set by the page's views.
    void setWebView(QJPreviewSurface *webView);
    // None once the preview's widget was destroyed (with a host window).
    QJPreviewSurface *webView() const { return m_webViewWidget ? m_webView : nullptr; }
    // The overlay: the web view's, none without one.
    QWidget *controlView() const;
    void setPlugin(const std::shared_ptr<QJCairnsKitPlugin> &plugin) { m_plugin = plugin; }
    // The page's toolbar, told of every change of selection, pick and editing.
    void setToolbar(QJToolbarView *toolbar);
    QJToolbarView *toolbar() const;
    std::shared_ptr<QJCairnsKitPlugin> plugin() const { return m_plugin.lock(); }

    std::shared_ptr<QJTopNode> root() const override { return m_root; }
    // Stops editing, takes the root (a new empty one for none) and clears the
    // selection. The preview is rebuilt by the page object.
    void populateWithNewRootNode(const std::shared_ptr<QJTopNode> &root);

    // Rebuilds and reloads the preview: one main-queue task per call, each
    // loading the whole document. The first build of a page with a guid
    // registers the controller and the preview image scheme.
    void updateWebView();
    void update() { updateWebView(); }
    // The same for a block just added (dropped, pasted): once the new
    // document shows it, the preview scrolls it into view if it lies out of
    // sight.
    void updateWebViewRevealing(const std::shared_ptr<QJNode> &node);
    // The whole preview document; the head alone without a root.
    QString previewHTML() const;
    // The selection's saved-template property list, or the root's.
    QString plist() const;
    bool isLoading() const { return m_loading; }
    bool protocolRegistered() const;

    void saveScrollState();
    void restoreScrollState();
    QPointF savedScrollPoint() const { return m_savedScrollPoint; }

    // Load events from the web view.
    void webViewDidStartProvisionalLoad();
    void webViewDidFinishLoad();

    // Opens an http or https address in the browser; others are logged.
    void launchURL(const QString &address);
    void doNodeHelp();
    void doNodeInfo();

    // Selection and pick, held weakly: a node that left the page reads as none.
    std::shared_ptr<QJNode> selection() const override { return m_selection.selection(); }
    std::shared_ptr<QJNode> pick() const override { return m_selection.pick(); }
    void setSelection(const std::shared_ptr<QJNode> &node) { m_selection.setSelection(node); }
    void setPick(const std::shared_ptr<QJNode> &node) { m_selection.setPick(node); }
    QJSelectionController &selectionController() { return m_selection; }
    const QJPreviewLookup &lookup() const { return m_lookup; }
    // The overlay's click road: what a press and a release over the preview do.
    QJClickRoad &clickRoad() { return m_clickRoad; }
    void mouseDown() { m_clickRoad.mouseDown(); }
    void mouseUp(QPointF windowPoint) { m_clickRoad.mouseUp(windowPoint); }
    // Stops in-place editing over the preview.
    void doStopEditing() { m_clickRoad.doStopEditing(); }
    // The in-place edited node when it is an image element.
    std::shared_ptr<QJNode> imageSelection() const;
    // The in-place edited node's text editor when it is a text element. Read
    // from the editing node, not the selection: a text element is never a
    // selection of its own.
    std::shared_ptr<QJNodeTextEditView> textEditView() const;

    // What selection and the click road ask of the controller.
    std::shared_ptr<QJNode> rootNode() const override;
    QPointF documentPointFromWindowPoint(QPointF windowPoint) const override;
    void updateToolbarAndInfo() override;
    void doCloseAllPopovers() override {}
    void makeOverlayFirstResponder() override;

    // Tree walks that the page object and the load use.
    void flush();
    void display();
    void refresh();

    // Undoable tree edits. Every structural edit and every single value
    // change made on the page is recorded in the document's undo manager
    // before it happens; applying a record registers the opposite one, so
    // every undo can be redone. Records name nodes by uid, never by pointer.
    //
    // Recording: each ends by telling the host that the page changed.
    void saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath,
                               const QString &title) override;
    void saveUndoStateForAdd(const std::shared_ptr<QJNode> &node);
    void saveUndoStateForMove(const std::shared_ptr<QJNode> &node);
    void saveUndoStateForRemove(const std::shared_ptr<QJNode> &node);
    // Applying a record (the undo manager calls these). Virtual, so that an
    // editor can watch the records it applies.
    virtual void setStateWithKeyPath(const QVariantMap &state);
    virtual void setStateWithAdd(const QVariantMap &state);
    virtual void setStateWithMove(const QVariantMap &state);
    virtual void setStateWithRemove(const QVariantMap &state);
    // Structural edits; each records itself first.
    void addNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    void addNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    void addNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent);
    void moveNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    void moveNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    void moveNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent);
    std::shared_ptr<QJNode> duplicateNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    std::shared_ptr<QJNode> duplicateNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor);
    std::shared_ptr<QJNode> duplicateNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent);

    // The clipboard and deletion, as the editing surface's commands call them.
    // copy, cut and paste use the application's clipboard.
    void copy();
    void cut();
    void paste();
    // Clears the picked image, else removes the selected block; nothing while
    // editing in place.
    void deleteSlice();
    // Removes a block (undoably), selecting a neighbour first.
    void clearNode(const std::shared_ptr<QJNode> &node);
    QJTreeEdits &treeEdits() { return m_treeEdits; }
    QJNodeClipboard &clipboard() { return m_clipboard; }

    // Writes, batched: one main-loop pass's writes reach the preview as one call.
    void setClassName(const QString &id, const QString &className) override;
    void setStyleProperty(const QString &id, const QString &property, const QString &value) override;
    void replaceOuterHTML(const QString &id, const QString &html) override;
    void replaceInnerHTML(const QString &id, const QString &html) override;
    void replaceBody(const QString &html) override;
    void setNeedsDisplayOnWebview() override;

    // Saving the selected block as a user block. doSaveCairn opens the sheet
    // application-modal over the sender's window; it runs beginSaveCairn,
    // which takes the selection as saveNode and forgets the fields (false
    // without a selection).
    void doSaveCairn(QWidget *sender);
    bool beginSaveCairn();
    // Closes the sheet and writes the bundle; on success the library reloads
    // and an alert names the block and its group. Cancel keeps saveNode.
    void doSaveSaveButton();
    void doSaveCancelButton();
    std::shared_ptr<QJNode> saveNode() const { return m_saveNode; }
    QJSaveCairnSheet *saveWindow() const;
    QJUserCairnWriter::Fields &saveFields() { return m_saveFields; }
    void setSaveTitleString(const QString &title);
    void setSaveSubtitleString(const QString &subtitle);
    // Both title and subtitle were entered and are not empty.
    bool saveButtonEnabled() const;

signals:
    void saveButtonEnabledChanged(bool enabled);

private:
    void registerOnce();
    void loadPreview();
    void queueWrite(const QJsonObject &write);
    void flushWrites();

    std::shared_ptr<QJTopNode> m_root;
    QJPreviewSurface *m_webView = nullptr;
    QPointer<QWidget> m_webViewWidget;
    QPointer<QJToolbarView> m_toolbar;
    std::shared_ptr<QJNode> m_saveNode;
    QJUserCairnWriter::Fields m_saveFields;
    QPointer<QJSaveCairnSheet> m_saveWindow;
    std::weak_ptr<QJCairnsKitPlugin> m_plugin;
    QJSelectionController m_selection{*this};
    QJPreviewLookup m_lookup{*this};
    QJClickRoad m_clickRoad{*this, m_selection, m_lookup};
    QJTreeEdits m_treeEdits{*this};
    QJNodeClipboard m_clipboard{*this};
    void revealWhenShown();

    QPointF m_savedScrollPoint;
    bool m_loading = false;
    // The block to bring into view after the next load, and whether that
    // load has finished (the block's box comes with a later snapshot).
    std::weak_ptr<QJNode> m_reveal;
    bool m_revealLoaded = false;
    QPointF m_restoredScrollPoint;
    bool m_protocolRegistered = false; // under the registry lock
    QString m_registeredUid;
    QJsonArray m_pendingWrites;
};
