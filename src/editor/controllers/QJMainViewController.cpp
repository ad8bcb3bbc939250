/*
 * Implements the per-page editor controller: a guid-keyed registry of weakly held controllers,
 * building and loading the preview document, batching the page model's writes, keeping scroll
 * across loads, and saving a block as a user block. A rebuild goes through updateWebView, which
 * posts a main-queue task that registers the controller once and then loads the document. The web
 * view's finish callback runs the tree's display pass, places the overlay and restores the scroll;
 * later layout snapshots then drive revealing a newly added block. Writes queued between loads go
 * out as one batch per event-loop pass and are dropped when a full load replaces them. Tree edits,
 * clipboard work and selection are forwarded to member helpers built around this controller.
 */
#include "editor/controllers/QJMainViewController.h"

#include "editor/controllers/QJPageWalks.h"
#include "editor/controllers/QJSaveCairnSheet.h"
#include "editor/toolbar/QJToolbarView.h"
#include "editor/views/QJPreviewSurface.h"
#include "editor/views/QJPreviewWrites.h"
#include "editor/views/QJRevealScroll.h"
#include "editor/views/QJURLProtocol.h"
#include "foundation/QJLog.h"
#include "foundation/QJScheduler.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJTopNode.h"
#include "kit/QJURLOpener.h"

#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace {

// The registry lock: taken alone, never while calling out of this file.
std::mutex registryLock;

// A function-local static, built on first use; every caller in this file holds registryLock around
// it.
QHash<QString, std::weak_ptr<QJMainViewController>> &registry()
{
    static QHash<QString, std::weak_ptr<QJMainViewController>> controllers;
    return controllers;
}

// Shared by all controllers and read and replaced without a lock, so it is used from the main
// thread only.
std::function<void()> &writesObserver()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

QJMainViewController::QJMainViewController() = default;

QJMainViewController::~QJMainViewController()
{
    // The sheet's bindings reach into this controller.
    delete m_saveWindow;
    // The guid is the one registered under: the page object may be gone.
    if (!m_registeredUid.isNull())
        removeControllerWithUid(m_registeredUid);
}

// Registry -----------------------------------------------------------------------

void QJMainViewController::addController(const std::shared_ptr<QJMainViewController> &controller, const QString &uid)
{
    const std::lock_guard lock(registryLock);
    // insert replaces any entry already held under the same guid, so the latest controller added
    // for a page wins.
    registry().insert(uid, controller);
}

void QJMainViewController::removeControllerWithUid(const QString &uid)
{
    const std::lock_guard lock(registryLock);
    registry().remove(uid);
}

std::shared_ptr<QJMainViewController> QJMainViewController::controllerWithUid(const QString &uid)
{
    const std::lock_guard lock(registryLock);
    // value() yields an empty weak pointer for an unknown guid, so a missing entry and an expired
    // controller both come back null.
    return registry().value(uid).lock();
}

QList<std::shared_ptr<QJMainViewController>> QJMainViewController::allControllers()
{
    const std::lock_guard lock(registryLock);
    QList<std::shared_ptr<QJMainViewController>> controllers;
    // Expired entries are skipped but not erased; they stay in the table until their guid is
    // removed or overwritten.
    for (const auto &entry : std::as_const(registry())) {
        if (auto controller = entry.lock())
            controllers.append(controller);
    }
    return controllers;
}

bool QJMainViewController::protocolRegistered() const
{
    const std::lock_guard lock(registryLock);
    // Read under the registry lock because registerOnce sets the flag under it.
    return m_protocolRegistered;
}

// Runs from each posted preview update; it does nothing until the page object exists and has a
// non-empty guid, and the flag makes every later call return early.
void QJMainViewController::registerOnce()
{
    const auto page = plugin();
    if (!page)
        return;
    const QString uid = page->guid();
    if (uid.isEmpty())
        return;
    {
        const std::lock_guard lock(registryLock);
        // Checking and setting the flag in one locked block keeps two calls from both inserting.
        if (m_protocolRegistered)
            return;
        m_protocolRegistered = true;
        m_registeredUid = uid;
        // weak_from_this is empty unless a shared_ptr owns the controller at this point; an empty
        // entry reads back as null from controllerWithUid.
        registry().insert(uid, weak_from_this());
    }
    // Made after the locked block ends, because this is a call out of this file.
    QJURLProtocol::registerProtocolWithController(this, uid);
}

// Preview document ----------------------------------------------------------------

QString QJMainViewController::previewHead()
{
    // Built once per process; when the style sheet cannot be opened, the null result is cached too
    // and later calls do not retry.
    static const QString head = [] {
        QFile file(QJCairnsKitPlugin::previewCSSPath());
        if (!file.open(QIODevice::ReadOnly)) {
            QJLog::log("previewHead", QStringLiteral("Could not read the preview style sheet."));
            return QString();
        }
        return QStringLiteral("<style>%1%2</style>").arg(QString::fromUtf8(file.readAll()), QString());
    }();
    return head;
}

QString QJMainViewController::previewHTML() const
{
    const QString head = previewHead();
    // Without a root the result is the style element alone, with no doctype or html wrapper.
    if (!m_root)
        return head;
    // In standards mode, as the published page is: without the doctype the
    // engine lays the preview out in quirks mode (line heights round
    // pictures, percentage heights, tables), and blocks stand elsewhere.
    QString html = QStringLiteral("<!DOCTYPE html><html><head>");
    html += head;
    html += QLatin1String("</head>");
    html += m_root->previewHTML();
    html += QLatin1String("</html>");
    return html;
}

QString QJMainViewController::plist() const
{
    // A selection takes precedence; with neither a selection nor a root the result is an empty
    // string.
    if (const auto node = selection())
        return node->plistTemplate();
    return m_root ? m_root->plistTemplate() : QString();
}

void QJMainViewController::populateWithNewRootNode(const std::shared_ptr<QJTopNode> &root)
{
    // Editing stops while the edited node still belongs to the tree being replaced.
    doStopEditing();
    // A null argument is replaced by a fresh empty top node, so m_root is never null after this
    // call.
    m_root = root ? root : QJNode::make<QJTopNode>();
    // Building the page scheduled an update of every node's markup; the
    // preview is built from the page as it is.
    QJPageWalks::cancelPreviewUpdates(m_root);
    setSelection(nullptr);
}

void QJMainViewController::updateWebView()
{
    // The task holds the controller weakly: a controller destroyed before its
    // turn neither loads nor registers again.
    QJScheduler::shared().postToMainQueue([weak = weak_from_this()] {
        if (const auto controller = weak.lock()) {
            controller->registerOnce();
            // Registration comes first, so the image scheme is in place before the document that
            // uses it starts loading.
            controller->loadPreview();
        }
    });
}

void QJMainViewController::updateWebViewRevealing(const std::shared_ptr<QJNode> &node)
{
    // Setting a target clears the loaded flag, so a snapshot of the document still showing cannot
    // trigger the reveal; webViewDidFinishLoad arms it again.
    m_reveal = node;
    m_revealLoaded = false;
    updateWebView();
}

// Connected to the layout mirror's change signal, so it runs on every new snapshot but acts only
// once the reveal load has finished.
void QJMainViewController::revealWhenShown()
{
    if (!m_revealLoaded)
        return;
    const auto node = m_reveal.lock();
    auto *preview = webView();
    // element is empty when the node has expired or there is no preview, as well as when the
    // snapshot lacks the node; only the last case waits.
    const auto element = node && preview ? m_lookup.outerDOMNodeForNode(node) : std::nullopt;
    if (node && preview && !element)
        return; // not in this snapshot yet
    // The request is spent from here: it is cleared even when the node or preview is gone, and
    // then nothing scrolls.
    m_reveal.reset();
    m_revealLoaded = false;
    if (!element)
        return;
    // From where the load put the view back: the snapshot may be older than
    // that scroll.
    const QPointF point = QJRevealScroll::scrollPointShowing(element->box, m_restoredScrollPoint,
                                                             preview->viewportSize(), preview->contentsSize());
    // When the computed point equals the restored one, the view is left where it is.
    if (point != m_restoredScrollPoint)
        preview->scrollTo(point);
}

void QJMainViewController::loadPreview()
{
    // Without a live preview the method returns before anything is cancelled, so queued writes
    // stay pending.
    auto *preview = webView();
    if (!preview)
        return;
    // The document holds what the waiting updates would write: on a long page
    // they are thousands of writes, each of which the engine would lay the
    // page out for once the document has loaded.
    QJPageWalks::cancelPreviewUpdates(m_root);
    // A zero-delay flush already scheduled still fires, finds the array empty and only runs the
    // observer.
    m_pendingWrites = QJsonArray();
    const QString html = previewHTML();
    // A null string here means no root and a style sheet that could not be read; the load is then
    // skipped.
    if (html.isNull())
        return;
    // Saved while the old document still shows, so webViewDidFinishLoad can put the view back.
    saveScrollState();
    const auto page = plugin();
    const QString folder = page ? page->tempFilesDirectory() : QString();
    // The trailing slash makes relative resources resolve inside the folder: "/tmp/page" becomes
    // "/tmp/page/", or "page" would be replaced. Without a folder the file system root is the
    // base.
    const QUrl base = folder.isEmpty() ? QUrl(QStringLiteral("file:///"))
                                       : QUrl::fromLocalFile(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    preview->loadDocument(html, base);
}

void QJMainViewController::setWebView(QJPreviewSurface *webView)
{
    // The previous surface is detached only when a different one replaces it, so setting the same
    // surface again keeps its link.
    if (auto *old = this->webView(); old && old != webView)
        old->setController(nullptr);
    m_webView = webView;
    // A QPointer, so webView() returns null once the widget is destroyed even though m_webView is
    // a plain pointer.
    m_webViewWidget = webView ? webView->widget() : nullptr;
    m_lookup.setMirror(webView ? webView->mirror() : nullptr);
    if (webView) {
        webView->setController(this);
        if (const auto *mirror = webView->mirror()) {
            m_clickRoad.followSnapshots(*mirror);
            // UniqueConnection keeps repeated calls with the same mirror from connecting
            // revealWhenShown more than once.
            connect(mirror, &QJLayoutMirror::changed, this, &QJMainViewController::revealWhenShown,
                    Qt::UniqueConnection);
        }
    }
}

// Load events and scrolling ---------------------------------------------------------

void QJMainViewController::webViewDidStartProvisionalLoad()
{
    m_loading = true;
}

void QJMainViewController::webViewDidFinishLoad()
{
    // The order is the display pass into the new document, the overlay placed over it, and then
    // the scroll restored. The reveal is armed last, so the next snapshot scrolls from the
    // restored point.
    m_loading = false;
    display();
    if (auto *preview = webView())
        preview->placeOverlay();
    restoreScrollState();
    // Only a target still alive arms the reveal; an expired one leaves it off.
    m_revealLoaded = !m_reveal.expired();
}

void QJMainViewController::saveScrollState()
{
    // Nothing is saved before a document exists, so the first load keeps the previous point, which
    // starts at zero.
    if (auto *preview = webView(); preview && preview->hasDocument())
        m_savedScrollPoint = preview->scrollPosition();
}

void QJMainViewController::restoreScrollState()
{
    auto *preview = webView();
    if (!preview || !preview->hasDocument())
        return;
    const QSizeF contents = preview->contentsSize();
    const QSizeF viewport = preview->viewportSize();
    // Clamped to the new document's scroll range. With a saved y of 900, contents 1000 high and a
    // viewport 400 high, y becomes 600. A document shorter than the viewport gives 0.
    const QPointF point(std::clamp(m_savedScrollPoint.x(), 0.0, std::max(0.0, contents.width() - viewport.width())),
                        std::clamp(m_savedScrollPoint.y(), 0.0, std::max(0.0, contents.height() - viewport.height())));
    // Kept as the starting point for revealWhenShown, whose snapshot may predate this scroll.
    m_restoredScrollPoint = point;
    preview->scrollTo(point);
}

// Actions ---------------------------------------------------------------------------

void QJMainViewController::launchURL(const QString &address)
{
    // Only a null string is ignored; an empty but non-null one still reaches the opener.
    if (address.isNull())
        return;
    QJURLOpener::open(QUrl(address));
}

void QJMainViewController::doNodeHelp()
{
    if (const auto node = selection())
        launchURL(node->nodeHelp());
}

void QJMainViewController::doNodeInfo()
{
    if (const auto node = selection())
        launchURL(node->nodeInfo());
}

// Selection and the overlay ---------------------------------------------------------

std::shared_ptr<QJNode> QJMainViewController::rootNode() const
{
    return m_root;
}

QWidget *QJMainViewController::controlView() const
{
    auto *preview = webView();
    return preview ? preview->overlay() : nullptr;
}

QPointF QJMainViewController::documentPointFromWindowPoint(QPointF windowPoint) const
{
    // The overlay lies over the whole document: its coordinates are document ones.
    const QWidget *overlay = controlView();
    // Maps from the window's coordinates into the overlay's; without an overlay the point passes
    // through unchanged.
    return overlay ? overlay->mapFrom(overlay->window(), windowPoint) : windowPoint;
}

void QJMainViewController::setToolbar(QJToolbarView *toolbar)
{
    m_toolbar = toolbar;
}

QJToolbarView *QJMainViewController::toolbar() const
{
    return m_toolbar;
}

void QJMainViewController::updateToolbarAndInfo()
{
    // Either part may be missing: no toolbar set, or no live page object.
    if (m_toolbar)
        m_toolbar->updateToolbar();
    if (const auto page = plugin())
        page->refreshInfo();
}

void QJMainViewController::makeOverlayFirstResponder()
{
    if (QWidget *overlay = controlView())
        overlay->setFocus(Qt::MouseFocusReason);
}

std::shared_ptr<QJNode> QJMainViewController::imageSelection() const
{
    // Only a node being edited in place counts; a selected image that is not being edited gives
    // null.
    const auto node = m_clickRoad.editing() ? m_clickRoad.editingNode() : nullptr;
    return std::dynamic_pointer_cast<QJNodeImage>(node) ? node : nullptr;
}

std::shared_ptr<QJNodeTextEditView> QJMainViewController::textEditView() const
{
    const auto node = m_clickRoad.editing() ? std::dynamic_pointer_cast<QJNodeText>(m_clickRoad.editingNode()) : nullptr;
    return node ? node->textEditView() : nullptr;
}

void QJMainViewController::flush()
{
    QJPageWalks::flush(m_root);
}

void QJMainViewController::display()
{
    QJPageWalks::display(m_root);
}

void QJMainViewController::refresh()
{
    if (m_root)
        m_root->setNeedsRefresh();
}

// Writes --------------------------------------------------------------------------------

void QJMainViewController::queueWrite(const QJsonObject &write)
{
    // Flushed once the event loop comes round again: every write of this pass
    // (all the redraws that fall due together, say) goes as one script call,
    // and the page reports its layout once for them.
    if (m_pendingWrites.isEmpty())
        QTimer::singleShot(0, this, &QJMainViewController::flushWrites);
    // Appended after the check, so the check sees whether this write is the first of its batch.
    m_pendingWrites.append(write);
}

void QJMainViewController::flushWrites()
{
    // The queue is emptied before the run, so any write queued from here on starts a new batch
    // with a timer of its own.
    const QJsonArray writes = std::exchange(m_pendingWrites, QJsonArray());
    // Without a preview the taken writes are discarded, yet the observer still runs.
    if (auto *preview = webView(); preview && !writes.isEmpty())
        preview->runWrites(writes);
    // An empty std::function is skipped; calling it would throw bad_function_call.
    if (writesObserver())
        writesObserver()();
}

void QJMainViewController::setWritesObserver(std::function<void()> observer)
{
    writesObserver() = std::move(observer);
}

void QJMainViewController::setClassName(const QString &id, const QString &className)
{
    // Each write helper only builds the JSON record; nothing reaches the document until
    // flushWrites runs.
    queueWrite(QJPreviewWrites::setClassName(id, className));
}

void QJMainViewController::setStyleProperty(const QString &id, const QString &property, const QString &value)
{
    queueWrite(QJPreviewWrites::setStyleProperty(id, property, value));
}

void QJMainViewController::replaceOuterHTML(const QString &id, const QString &html)
{
    queueWrite(QJPreviewWrites::replaceOuterHTML(id, html));
}

void QJMainViewController::replaceInnerHTML(const QString &id, const QString &html)
{
    queueWrite(QJPreviewWrites::replaceInnerHTML(id, html));
}

void QJMainViewController::replaceBody(const QString &html)
{
    queueWrite(QJPreviewWrites::replaceBody(html));
}

void QJMainViewController::setNeedsDisplayOnWebview()
{
    if (auto *preview = webView())
        preview->redraw();
}

// Tree edits ------------------------------------------------------------------------------

void QJMainViewController::saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath,
                                                 const QString &title)
{
    // Recording and applying live in m_treeEdits, which is constructed around this controller.
    m_treeEdits.saveUndoStateWithNode(node, keyPath, title);
}

void QJMainViewController::saveUndoStateForAdd(const std::shared_ptr<QJNode> &node)
{
    m_treeEdits.saveUndoStateForAdd(node);
}

void QJMainViewController::saveUndoStateForMove(const std::shared_ptr<QJNode> &node)
{
    m_treeEdits.saveUndoStateForMove(node);
}

void QJMainViewController::saveUndoStateForRemove(const std::shared_ptr<QJNode> &node)
{
    m_treeEdits.saveUndoStateForRemove(node);
}

void QJMainViewController::setStateWithKeyPath(const QVariantMap &state)
{
    m_treeEdits.setStateWithKeyPath(state);
}

void QJMainViewController::setStateWithAdd(const QVariantMap &state)
{
    m_treeEdits.setStateWithAdd(state);
}

void QJMainViewController::setStateWithMove(const QVariantMap &state)
{
    m_treeEdits.setStateWithMove(state);
}

void QJMainViewController::setStateWithRemove(const QVariantMap &state)
{
    m_treeEdits.setStateWithRemove(state);
}

void QJMainViewController::addNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    // The last argument picks the side of the anchor: 0 inserts before it and 1 after it. The move
    // and duplicate pairs below use the same values.
    m_treeEdits.addNode(node, anchor, 0);
}

void QJMainViewController::addNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    m_treeEdits.addNode(node, anchor, 1);
}

void QJMainViewController::addNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent)
{
    m_treeEdits.addNodeToParent(node, parent);
}

void QJMainViewController::moveNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    m_treeEdits.moveNode(node, anchor, 0);
}

void QJMainViewController::moveNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
{
    m_treeEdits.moveNode(node, anchor, 1);
}

void QJMainViewController::moveNodeToParent(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &parent)
{
    m_treeEdits.moveNodeToParent(node, parent);
}

std::shared_ptr<QJNode> QJMainViewController::duplicateNodeBefore(const std::shared_ptr<QJNode> &node,
                                                                  const std::shared_ptr<QJNode> &anchor)
{
    return m_treeEdits.duplicateNode(node, anchor, 0);
}

std::shared_ptr<QJNode> QJMainViewController::duplicateNodeAfter(const std::shared_ptr<QJNode> &node,
                                                                 const std::shared_ptr<QJNode> &anchor)
{
    return m_treeEdits.duplicateNode(node, anchor, 1);
}

std::shared_ptr<QJNode> QJMainViewController::duplicateNodeToParent(const std::shared_ptr<QJNode> &node,
                                                                    const std::shared_ptr<QJNode> &parent)
{
    return m_treeEdits.duplicateNodeToParent(node, parent);
}

void QJMainViewController::copy()
{
    m_clipboard.copy();
}

void QJMainViewController::cut()
{
    m_clipboard.cut();
}

void QJMainViewController::paste()
{
    m_clipboard.paste();
}

void QJMainViewController::deleteSlice()
{
    m_treeEdits.deleteSlice();
}

void QJMainViewController::clearNode(const std::shared_ptr<QJNode> &node)
{
    m_treeEdits.clearNode(node);
}

// Saving as a user block --------------------------------------------------------

bool QJMainViewController::beginSaveCairn()
{
    // Held strongly until the save ends, so the block outlives its removal from the page while the
    // sheet is open.
    m_saveNode = selection();
    if (!m_saveNode)
        return false;
    // Resetting every field leaves the button disabled, and the signal tells the sheet so.
    m_saveFields = QJUserCairnWriter::Fields();
    emit saveButtonEnabledChanged(false);
    return true;
}

void QJMainViewController::doSaveCairn(QWidget *sender)
{
    // A sender without a window, or no selection, opens nothing.
    QWidget *window = sender ? sender->window() : nullptr;
    if (!window || !beginSaveCairn())
        return;
    // Any earlier sheet is deleted before a new one is made, so a controller keeps one at a time.
    delete m_saveWindow;
    m_saveWindow = new QJSaveCairnSheet(*this, window);
    m_saveWindow->exec();
}

QJSaveCairnSheet *QJMainViewController::saveWindow() const
{
    return m_saveWindow;
}

void QJMainViewController::doSaveCancelButton()
{
    if (m_saveWindow)
        m_saveWindow->reject();
}

void QJMainViewController::setSaveTitleString(const QString &title)
{
    m_saveFields.title = title;
    // Each edit reports the button state again, so Save enables as soon as both texts are
    // non-empty.
    emit saveButtonEnabledChanged(saveButtonEnabled());
}

void QJMainViewController::setSaveSubtitleString(const QString &subtitle)
{
    m_saveFields.subtitle = subtitle;
    emit saveButtonEnabledChanged(saveButtonEnabled());
}

bool QJMainViewController::saveButtonEnabled() const
{
    // An unset field and an empty string both disable: a title "News" with no subtitle entered
    // gives false.
    return m_saveFields.title.has_value() && !m_saveFields.title->isEmpty() && m_saveFields.subtitle.has_value()
        && !m_saveFields.subtitle->isEmpty();
}

void QJMainViewController::doSaveSaveButton()
{
    if (!m_saveNode)
        return;
    // Copied before the sheet closes, so the write uses the values as they stood when Save was
    // pressed.
    const QJUserCairnWriter::Fields fields = m_saveFields;
    // The alert goes over the sheet's parent window, or over the overlay's window when there is no
    // sheet.
    QWidget *alertParent = m_saveWindow ? m_saveWindow->parentWidget() : controlView();
    if (m_saveWindow)
        m_saveWindow->accept();
    // Without a title the sheet still closes, nothing is written, and the node stays held.
    if (!fields.title)
        return;
    const QUrl url = QJUserCairnWriter::saveURLWithTitle(*fields.title);
    // An empty URL means no bundle name could be made from the title; the node stays held for
    // another try.
    if (url.isEmpty()) {
        QJLog::log("doSaveSaveButton", QStringLiteral("no bundle name for the title \"%1\"").arg(*fields.title));
        return;
    }
    // From here the node is released whether or not the write succeeds.
    const auto block = std::exchange(m_saveNode, nullptr);
    if (!QJUserCairnWriter::save(block, fields, url))
        return;
    // Reloading the library lets the new block appear in the lists.
    if (const auto page = plugin())
        page->reloadCairnLibrary();
    // Without a group, the writer's default group name appears in the message.
    const QString group = fields.group.value_or(QLatin1String(QJUserCairnWriter::defaultGroup));
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Cairn Saved"), QStringLiteral("Cairn Saved"),
                                  QMessageBox::Ok, alertParent ? alertParent->window() : nullptr);
    alert->setObjectName(QStringLiteral("cairnSavedAlert"));
    alert->setInformativeText(QStringLiteral("A new cairn named %1 was created. It is now listed in your Cairn Library "
                                             "in the %2 group.")
                                  .arg(*fields.title, group));
    // show() returns at once; the box blocks input to other windows while open and deletes itself
    // when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->show();
}
