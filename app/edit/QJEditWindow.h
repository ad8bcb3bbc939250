#pragma once

#include "framework/QJEditorEntryPoints.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QJFrameworkLoader;
class QJSiteDocument;
class QListWidget;
class QStackedWidget;

// The host's document window for `cairns edit`: the document's pages by title
// on the left, the selected page's editing view filling the rest (made on
// first selection and kept), File > Save, Close and Quit, Edit > Undo, Redo,
// Cut, Copy, Paste and Delete, Help > Help and, while the developer tools are
// on, Developer Window. The title marks unsaved changes; closing asks before
// losing them. A failed save shows the framework's fatal-error window with the
// reason and the shown page's document log; the document stays open and the
// copy on disk unchanged.
class QJEditWindow : public QMainWindow
{
    Q_OBJECT

public:
    QJEditWindow(QJFrameworkLoader &loader, QJSiteDocument &document);
    ~QJEditWindow() override;

    // Resolves the editor's entry points; false with the loader's error set.
    bool resolve();
    void selectPage(qsizetype index);
    // Saves the document; false (after telling the user) when it failed.
    bool save();
    void updateUndoState();
    // Calls the slot of that name (no arguments) on the focus widget or its
    // nearest parent that has one; false when none has.
    static bool sendEditCommand(const char *command);
    // The focused widget (or the nearest parent) that reports its own edit
    // history through the named query ("canUndo", "canRedo"), or a focused
    // line edit with that step available, when the query answers true.
    static QWidget *editHistoryFor(const char *query);
    // Names and enables Undo or Redo: the focused editor's step, else the document's.
    static void showHistoryStep(QAction *action, const char *query, bool documentCan, const QString &verb,
                                const QString &documentName);
    // The shown page's action of that name (QJCairnsKitPagePerformAction);
    // false without a shown page or when the action is not available.
    bool pageAction(const char *name, bool perform);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Undo and Redo keys reach the menu's items wherever the focus is in the
    // window: a text field would take them for its own history even when it
    // has no step to take.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int row);

    QJFrameworkLoader &m_loader;
    QJSiteDocument &m_document;
    QJCairnsKitPageEditingViewFunction m_editingView = nullptr;
    QJCairnsKitPageHookFunction m_selected = nullptr;
    QJCairnsKitPageHookFunction m_deselected = nullptr;
    QJCairnsKitDocumentUndoStateFunction m_undoState = nullptr;
    QJCairnsKitDocumentActionFunction m_undo = nullptr;
    QJCairnsKitDocumentActionFunction m_redo = nullptr;
    QJCairnsKitDocumentActionFunction m_saved = nullptr;
    QJCairnsKitEditorSetStateCallbackFunction m_setStateCallback = nullptr;
    QJCairnsKitPagePerformActionFunction m_pageAction = nullptr;
    QJCairnsKitShowFatalErrorFunction m_showFatalError = nullptr;
    void (*m_freeText)(char *) = nullptr;

    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_editors = nullptr;
    QHash<int, QWidget *> m_editorHosts;
    int m_shownRow = -1;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_devWindowAction = nullptr;
};
