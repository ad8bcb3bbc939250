/*
 * Builds the editor's main window around a page list and a stack of per-page editing views that
 * the framework supplies through entry points found by resolve(). Choosing a row tells the
 * framework that the old page was deselected and the new one selected, making the page's view on
 * first use and keeping it by row. Undo and Redo use the focused widget's own history first and
 * the document's otherwise. updateUndoState refreshes their text and the window's modified mark
 * from the framework's JSON state; it runs on focus changes, Edit menu opening, undo keys and a
 * framework callback. resolve() must succeed before a page is shown, because showPage calls the
 * resolved functions directly.
 */
#include "QJEditWindow.h"

#include "QJFrameworkLoader.h"
#include "QJModalFocusReturn.h"
#include "document/QJSiteDocument.h"
#include "framework/QJEntryPoints.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>

QJEditWindow::QJEditWindow(QJFrameworkLoader &loader, QJSiteDocument &document)
    : m_loader(loader), m_document(document)
{
    auto *splitter = new QSplitter(this);
    m_pageList = new QListWidget(splitter);
    m_pageList->setObjectName(QStringLiteral("pageList"));
    // The list takes the keys only once the user clicks into it: until then
    // they belong to the shown page.
    m_pageList->setFocusPolicy(Qt::ClickFocus);
    for (const auto &page : m_document.pages())
        m_pageList->addItem(page.title.isEmpty() ? page.entry.id : page.title);
    m_editors = new QStackedWidget(splitter);
    m_editors->setObjectName(QStringLiteral("editors"));
    splitter->addWidget(m_pageList);
    splitter->addWidget(m_editors);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 1000});
    setCentralWidget(splitter);
    resize(1200, 800);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { save(); });
    // Close and Quit both close the window, so both go through closeEvent's unsaved-changes
    // question.
    file->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    // The focused widget's own edit history first (the in-place text editor
    // while it has something to undo), the document's otherwise.
    m_undoAction = edit->addAction(tr("Undo"), QKeySequence::Undo, this, [this] {
        // A widget that reports a step of its own takes it, so the document's history is not
        // touched while the user is typing.
        if (QWidget *history = editHistoryFor("canUndo"))
            QMetaObject::invokeMethod(history, "undo");
        else
            m_undo(m_document.documentHandle());
        // Refreshing afterwards makes the items' text and enabled state show the step just taken.
        updateUndoState();
    });
    m_redoAction = edit->addAction(tr("Redo"), QKeySequence::Redo, this, [this] {
        if (QWidget *history = editHistoryFor("canRedo"))
            QMetaObject::invokeMethod(history, "redo");
        else
            m_redo(m_document.documentHandle());
        updateUndoState();
    });
    connect(edit, &QMenu::aboutToShow, this, &QJEditWindow::updateUndoState);
    // Focus decides whose history the items name, so each focus change refreshes them.
    connect(qApp, &QApplication::focusChanged, this, &QJEditWindow::updateUndoState);
    edit->addSeparator();
    // The focused widget answers these, as the platform's responder chain does:
    // text fields their own, the page's editing surface its blocks.
    edit->addAction(tr("Cu&t"), QKeySequence::Cut, this, [] { sendEditCommand("cut"); });
    edit->addAction(tr("&Copy"), QKeySequence::Copy, this, [] { sendEditCommand("copy"); });
    edit->addAction(tr("&Paste"), QKeySequence::Paste, this, [] { sendEditCommand("paste"); });
    edit->addAction(tr("&Delete"), QKeySequence::Delete, this, [] { sendEditCommand("clear"); });
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Help"), this, [this] { pageAction("doHelp", true); });
    m_devWindowAction = help->addAction(tr("Developer Window"), this, [this] { pageAction("doOpenDevWindow", true); });
    // The D key over the page turns the developer tools on and off.
    connect(help, &QMenu::aboutToShow, this, [this] { m_devWindowAction->setVisible(pageAction("doOpenDevWindow", false)); });
    connect(m_pageList, &QListWidget::currentRowChanged, this, &QJEditWindow::showPage);
    // The filter is installed on the whole application because shortcut overrides go to the
    // focused widget, not to this window.
    qApp->installEventFilter(this);
    // Parented to the window, so it is destroyed with it and removes its own filter then.
    new QJModalFocusReturn(this);
}

bool QJEditWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only shortcut overrides aimed at widgets inside this window are considered; everything else
    // passes through untouched.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != this)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    QAction *item = key->matches(QKeySequence::Undo) ? m_undoAction
                    : key->matches(QKeySequence::Redo) ? m_redoAction
                                                       : nullptr;
    if (!item)
        return false;
    // The field's own history changes as the user types, without a signal
    // the items hear.
    updateUndoState();
    // A disabled item lets the key reach the focused widget as usual.
    if (!item->isEnabled())
        return false;
    // Left unaccepted, the key goes to the item's shortcut, which takes the
    // field's own step first.
    event->ignore();
    return true;
}

bool QJEditWindow::pageAction(const char *name, bool perform)
{
    if (m_shownRow < 0 || !m_pageAction)
        return false;
    // With perform 0 the framework only answers whether the action is available.
    return m_pageAction(m_document.pages().at(m_shownRow).handle, name, perform ? 1 : 0) != 0;
}

bool QJEditWindow::sendEditCommand(const char *command)
{
    // Slots are looked up by signature: copy becomes copy().
    const QByteArray slot = QByteArray(command) + "()";
    // The search walks from the focus widget outward, and the nearest widget with the slot
    // answers. Its invokeMethod result is returned.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfSlot(slot.constData()) >= 0)
            return QMetaObject::invokeMethod(widget, command);
    }
    return false;
}

QWidget *QJEditWindow::editHistoryFor(const char *query)
{
    const QByteArray signature = QByteArray(query) + "()";
    // A line edit keeps its history while the user types in it; setting its
    // text from the document starts it afresh.
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        // A line edit answers through its undoAvailable or redoAvailable property instead of a
        // query method.
        const char *available = qstrcmp(query, "canUndo") == 0 ? "undoAvailable" : "redoAvailable";
        return field->property(available).toBool() ? field : nullptr;
    }
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // indexOfMethod also finds methods marked invokable that are not slots.
        if (widget->metaObject()->indexOfMethod(signature.constData()) < 0)
            continue;
        bool available = false;
        QMetaObject::invokeMethod(widget, query, Q_RETURN_ARG(bool, available));
        // The nearest widget with the query has the final say: when it answers false, its parents
        // are not asked.
        return available ? widget : nullptr;
    }
    return nullptr;
}

QJEditWindow::~QJEditWindow()
{
    // Focus moves while the widgets go, after this part of the window is gone.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    // Clearing the callback stops the framework from calling back with this pointer after the
    // window is gone.
    if (m_setStateCallback)
        m_setStateCallback(nullptr, nullptr);
    if (m_shownRow >= 0 && m_deselected)
        m_deselected(m_document.pages().at(m_shownRow).handle);
}

bool QJEditWindow::resolve()
{
    // The chain stops at the first symbol that cannot be found, leaving the loader's error set and
    // no callback registered.
    if (!(m_loader.resolveInto(m_editingView, "QJCairnsKitPageEditingView") &&
          m_loader.resolveInto(m_selected, "QJCairnsKitPageSelected") &&
          m_loader.resolveInto(m_deselected, "QJCairnsKitPageDeselected") &&
          m_loader.resolveInto(m_undoState, "QJCairnsKitDocumentUndoState") &&
          m_loader.resolveInto(m_undo, "QJCairnsKitDocumentUndo") &&
          m_loader.resolveInto(m_redo, "QJCairnsKitDocumentRedo") &&
          m_loader.resolveInto(m_saved, "QJCairnsKitDocumentSaved") &&
          m_loader.resolveInto(m_setStateCallback, "QJCairnsKitEditorSetStateCallback") &&
          m_loader.resolveInto(m_pageAction, "QJCairnsKitPagePerformAction") &&
          m_loader.resolveInto(m_showFatalError, "QJCairnsKitShowFatalError") &&
          m_loader.resolveInto(m_freeText, "QJCairnsKitFreeText")))
        return false;
    // The window is passed as the callback's context pointer; the destructor clears the callback
    // before that pointer dies.
    m_setStateCallback([](void *window) { static_cast<QJEditWindow *>(window)->updateUndoState(); }, this);
    updateUndoState();
    return true;
}

void QJEditWindow::selectPage(qsizetype index)
{
    // An index outside the list is ignored, so the current row and shown page stay as they are.
    if (index >= 0 && index < m_pageList->count())
        m_pageList->setCurrentRow(int(index));
}

void QJEditWindow::showPage(int row)
{
    // Row -1 comes when the list loses its current item, and a repeat of the shown row is ignored,
    // so each hook runs once per change.
    if (row == m_shownRow || row < 0)
        return;
    const auto &pages = m_document.pages();
    if (m_shownRow >= 0)
        m_deselected(pages.at(m_shownRow).handle);
    QWidget *host = m_editorHosts.value(row);
    if (!host) {
        host = new QWidget(m_editors);
        host->setObjectName(QStringLiteral("editorHost%1").arg(row));
        m_editors->addWidget(host);
        m_editorHosts.insert(row, host);
        // The framework's view becomes the host's focus proxy, so focusing the host focuses the
        // page's editor.
        host->setFocusProxy(static_cast<QWidget *>(m_editingView(pages.at(row).handle, host)));
    }
    m_editors->setCurrentWidget(host);
    // The shown page takes the keys, unless the user is going through the
    // pages in the list.
    if (focusWidget() != m_pageList)
        host->setFocus(Qt::OtherFocusReason);
    // The row is recorded before the selected hook and the refresh, so pageAction and the
    // destructor see the new page.
    m_shownRow = row;
    m_selected(pages.at(row).handle);
    updateUndoState();
}

bool QJEditWindow::save()
{
    if (!m_document.save()) {
        // The log comes from the shown page, or from the first page when none is shown yet.
        const qsizetype row = m_shownRow >= 0 ? m_shownRow : 0;
        const QString log = m_document.pages().isEmpty()
                                ? QString()
                                : m_document.report(m_document.pages().at(row), false, true).value(QStringLiteral("log")).toString();
        // A failed save leaves the copy on disk as it was and changes nothing
        // in the open document: the user may fix the cause and save again.
        const QString message = tr("%1\n\nThe document on disk is untouched, and your edits are still open in this "
                                   "window.")
                                    .arg(m_document.errorString());
        m_showFatalError(tr("The document could not be saved").toUtf8().constData(), message.toUtf8().constData(),
                         log.toUtf8().constData());
        return false;
    }
    // The framework hears of the save only after the document reports success.
    m_saved(m_document.documentHandle());
    return true;
}

void QJEditWindow::updateUndoState()
{
    // Before resolve() there is no state function, so the state stays empty and every field below
    // reads as false or empty.
    char *text = m_undoState ? m_undoState(m_document.documentHandle()) : nullptr;
    // Text that is not a JSON object also yields an empty object.
    const QJsonObject state = text ? QJsonDocument::fromJson(QByteArray(text)).object() : QJsonObject();
    if (text)
        m_freeText(text);
    const QString undoName = state.value(QStringLiteral("undoName")).toString();
    const QString redoName = state.value(QStringLiteral("redoName")).toString();
    showHistoryStep(m_undoAction, "canUndo", state.value(QStringLiteral("canUndo")).toBool(), tr("Undo"), undoName);
    showHistoryStep(m_redoAction, "canRedo", state.value(QStringLiteral("canRedo")).toBool(), tr("Redo"), redoName);
    // The [*] marks where Qt shows the modified sign; a document at Blog.site gives the title
    // "Blog[*] - Cairns".
    setWindowTitle(QStringLiteral("%1[*] - Cairns").arg(QFileInfo(m_document.path()).completeBaseName()));
    setWindowModified(state.value(QStringLiteral("changed")).toBool());
}

void QJEditWindow::showHistoryStep(QAction *action, const char *query, bool documentCan, const QString &verb,
                                   const QString &documentName)
{
    // While the focused editor has a step of its own, the item is enabled and named, for example,
    // "Undo Typing", whatever the document's state.
    if (editHistoryFor(query)) {
        action->setEnabled(true);
        action->setText(tr("%1 Typing").arg(verb));
        return;
    }
    action->setEnabled(documentCan);
    // With the name "Move Block", Undo reads "Undo Move Block"; without a name it reads just
    // "Undo".
    action->setText(documentName.isEmpty() ? verb : tr("%1 %2").arg(verb, documentName));
}

void QJEditWindow::closeEvent(QCloseEvent *event)
{
    // A window with no unsaved changes closes without asking.
    if (!isWindowModified()) {
        event->accept();
        return;
    }
    const auto answer = QMessageBox::question(this, tr("Cairns"), tr("The document has unsaved changes. Save them?"),
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    // Cancel keeps the window open, as does a Save that fails; Discard closes without saving.
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save()))
        event->ignore();
    else
        event->accept();
}
