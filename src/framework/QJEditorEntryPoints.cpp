/*
 * Exported calls for the page editor: preparing the process before the application exists, handing
 * out a page's editing view, page selection, the document's undo, redo and changed state, a fixed
 * table of page actions, and the fatal-error window. A single process-wide callback is told that
 * the undo state may have changed after deselection, undo, redo, a save, and each write reported
 * through QJMainViewController.
 */
#include "framework/QJEditorEntryPoints.h"

#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJFatalError.h"
#include "editor/views/QJKeyMap.h"
#include "editor/views/QJURLProtocol.h"
#include "editor/views/QJWebView.h"
#include "foundation/QJUndoManager.h"
#include "foundation/QJUserDefaults.h"
#include "framework/QJDocumentHandle.h"
#include "framework/QJEntryPointSupport.h"
#include "framework/QJEntryPoints.h"
#include "framework/QJPageHandle.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// One for the whole process; each QJCairnsKitEditorSetStateCallback call replaces it.
std::function<void()> stateCallback;

void stateMayHaveChanged()
{
    if (stateCallback)
        stateCallback();
}

} // namespace

QJ_EXPORT int QJCairnsKitEditorPrepare(void)
{
    QJEntryPointSupport::finishLoading();
    QJURLProtocol::registerScheme();
    // The web engine shares its GL contexts with the widgets' own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QJWebView::chooseDrawing();
    QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJWebView(parent); });
    // Writes that QJMainViewController reports reach the host's state callback.
    QJMainViewController::setWritesObserver(stateMayHaveChanged);
    return 1;
}

QJ_EXPORT void *QJCairnsKitPageEditingView(QJPageHandle *page, void *parentWidget)
{
    if (!page || !page->page)
        return nullptr;
    auto *views = page->page->views();
    if (!views)
        return nullptr;
    // A null cairnsView before the call marks the first call. Only then is the view put into the
    // parent and the editor filled with the page's root, so later calls answer the same view
    // without placing it again.
    const bool made = static_cast<QJCairnsKitPluginViews *>(views)->cairnsView() == nullptr;
    auto *view = static_cast<QWidget *>(page->page->userInteractionAndEditingView());
    if (made) {
        if (auto *parent = static_cast<QWidget *>(parentWidget)) {
            // A parent with no layout gets a vertical box layout. Its margins are zeroed so that
            // the view fills the parent.
            if (!parent->layout())
                new QVBoxLayout(parent);
            parent->layout()->setContentsMargins(0, 0, 0, 0);
            parent->layout()->addWidget(view);
        }
        // As the loader does when it opens a page.
        if (const auto controller = static_cast<QJCairnsKitPluginViews *>(views)->nodeController())
            controller->populateWithNewRootNode(page->root);
    }
    return view;
}

QJ_EXPORT void QJCairnsKitPageSelected(QJPageHandle *page)
{
    if (page && page->page)
        page->page->pluginWasSelected();
}

QJ_EXPORT void QJCairnsKitPageDeselected(QJPageHandle *page)
{
    if (page && page->page)
        page->page->pluginWasDeselected();
    // The callback runs even when no page was given.
    stateMayHaveChanged();
}

QJ_EXPORT char *QJCairnsKitDocumentUndoState(QJDocumentHandle *document)
{
    if (!document || !document->document)
        return nullptr;
    const QJUndoManager &undo = document->document->undoManager();
    return QJEntryPointSupport::copyJSON(QJsonObject{{QStringLiteral("canUndo"), undo.canUndo()},
                                                     {QStringLiteral("canRedo"), undo.canRedo()},
                                                     {QStringLiteral("undoName"), undo.undoActionName()},
                                                     {QStringLiteral("redoName"), undo.redoActionName()},
                                                     {QStringLiteral("changed"), document->document->isChanged()}});
}

QJ_EXPORT void QJCairnsKitDocumentUndo(QJDocumentHandle *document)
{
    if (document && document->document && document->document->undoManager().canUndo())
        document->document->undoManager().undo();
    stateMayHaveChanged();
}

QJ_EXPORT void QJCairnsKitDocumentRedo(QJDocumentHandle *document)
{
    if (document && document->document && document->document->undoManager().canRedo())
        document->document->undoManager().redo();
    stateMayHaveChanged();
}

QJ_EXPORT void QJCairnsKitDocumentSaved(QJDocumentHandle *document)
{
    if (document && document->document)
        document->document->clearChanged();
    stateMayHaveChanged();
}

QJ_EXPORT void QJCairnsKitEditorSetStateCallback(void (*callback)(void *context), void *context)
{
    // The C callback and its context are captured together. A null callback clears the stored one.
    if (callback)
        stateCallback = [callback, context] { callback(context); };
    else
        stateCallback = nullptr;
}

namespace {

// A name-to-method table entry; `developer` marks actions that are offered only while the dev
// tools default is on.
struct PageAction
{
    const char *name;
    void (QJCairnsKitPlugin::*perform)();
    bool developer;
};

const PageAction pageActions[] = {
    {"doHelp", &QJCairnsKitPlugin::doHelp, false},
    {"doOpenDevWindow", &QJCairnsKitPlugin::doOpenDevWindow, true},
    {"doDevLogClear", &QJCairnsKitPlugin::doDevLogClear, true},
    {"doDebugDumpPreview", &QJCairnsKitPlugin::doDebugDumpPreview, true},
    {"doDebugDumpPlist", &QJCairnsKitPlugin::doDebugDumpPlist, true},
    {"doDevReloadLibrary", &QJCairnsKitPlugin::doDevReloadLibrary, true},
};

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

} // namespace

// Names must match exactly. With perform set to 0 the call only asks whether the action is
// available. For example, "doDevLogClear" with the dev tools default off answers 0 either way and
// runs nothing.
QJ_EXPORT int QJCairnsKitPagePerformAction(QJPageHandle *page, const char *name, int perform)
{
    if (!page || !page->page || !name)
        return 0;
    for (const PageAction &action : pageActions) {
        if (qstrcmp(action.name, name) != 0)
            continue;
        if (action.developer && !QJUserDefaults::standard().boolForKey(QString::fromLatin1(QJKeyMap::devToolsKey)))
            return 0;
        // Calls the table's member function on the page's plugin.
        if (perform)
            (page->page.get()->*action.perform)();
        return 1;
    }
    return 0;
}

QJ_EXPORT void QJCairnsKitShowFatalError(const char *title, const char *personalMessage, const char *information)
{
    // Null texts become empty ones before the window is shown.
    QJFatalError::displayFatalAlertWithMessageTitle(text(title), text(personalMessage), text(information));
}
