#pragma once

// The framework's exported entry points for the page editor. The host makes
// its widget application itself, after QJCairnsKitEditorPrepare; widgets cross
// the boundary as QWidget pointers (one Qt in one process). Main thread only.

struct QJDocumentHandle;
struct QJPageHandle;

extern "C" {
// Before the application object exists: declares the preview scheme and
// installs the page views. Answers 1.
int QJCairnsKitEditorPrepare(void);
// The page's editing view, made on the first call into the parent widget
// (filling it) with the page's root handed to its editor; later calls answer
// the same view. Focusing the view focuses the page's editing surface, which
// takes the page's keys. Null without a page.
void *QJCairnsKitPageEditingView(QJPageHandle *page, void *parentWidget);
// The host shows or leaves the page.
void QJCairnsKitPageSelected(QJPageHandle *page);
void QJCairnsKitPageDeselected(QJPageHandle *page);
// The document's undo state as JSON: {"canUndo", "canRedo", "undoName",
// "redoName", "changed"}; freed with QJCairnsKitFreeText.
char *QJCairnsKitDocumentUndoState(QJDocumentHandle *document);
void QJCairnsKitDocumentUndo(QJDocumentHandle *document);
void QJCairnsKitDocumentRedo(QJDocumentHandle *document);
// After the host saved the document: clears its changed mark.
void QJCairnsKitDocumentSaved(QJDocumentHandle *document);
// Runs on the main thread whenever the undo state may have changed; null removes.
void QJCairnsKitEditorSetStateCallback(void (*callback)(void *context), void *context);
// A page action by name, from a fixed list: "doHelp", "doOpenDevWindow",
// "doDevLogClear", "doDebugDumpPreview", "doDebugDumpPlist",
// "doDevReloadLibrary". Answers 1 when the action is available (the developer
// actions only while the user default cairnsDevToolsEnable is on), having
// performed it when `perform` is not 0; 0 for an unknown name or no page.
int QJCairnsKitPagePerformAction(QJPageHandle *page, const char *name, int perform);
// Shows the fatal-error window, application-modal, and returns when the user
// dismissed it (having sent the report when asked). UTF-8 texts; null counts
// as empty.
void QJCairnsKitShowFatalError(const char *title, const char *personalMessage, const char *information);
}

using QJCairnsKitEditorPrepareFunction = int (*)();
using QJCairnsKitPageEditingViewFunction = void *(*)(QJPageHandle *page, void *parentWidget);
using QJCairnsKitPageHookFunction = void (*)(QJPageHandle *page);
using QJCairnsKitDocumentUndoStateFunction = char *(*)(QJDocumentHandle *document);
using QJCairnsKitDocumentActionFunction = void (*)(QJDocumentHandle *document);
using QJCairnsKitEditorSetStateCallbackFunction = void (*)(void (*callback)(void *context), void *context);
using QJCairnsKitPagePerformActionFunction = int (*)(QJPageHandle *page, const char *name, int perform);
using QJCairnsKitShowFatalErrorFunction = void (*)(const char *title, const char *personalMessage,
                                                   const char *information);
