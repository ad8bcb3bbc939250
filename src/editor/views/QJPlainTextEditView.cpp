/*
 * Forwards text reads and writes to the guarded QPlainTextEdit and scrolls it so its last line is
 * in view.
 */
#include "editor/views/QJPlainTextEditView.h"

#include <QPlainTextEdit>
#include <QScrollBar>

QString QJPlainTextEditView::text() const
{
    return m_edit ? m_edit->toPlainText() : QString();
}

void QJPlainTextEditView::setText(const QString &text)
{
    if (m_edit)
        m_edit->setPlainText(text);
}

void QJPlainTextEditView::scrollToEnd()
{
    if (!m_edit)
        return;
    m_edit->moveCursor(QTextCursor::End);
    // The cursor goes to the end first, then the scroll bar to its maximum.
    m_edit->verticalScrollBar()->setValue(m_edit->verticalScrollBar()->maximum());
}
