#pragma once

#include "page/QJPlainTextView.h"

#include <QPlainTextEdit>
#include <QPointer>

// A plain-text widget as the page model reaches its text views. A widget that
// is gone reads as empty and takes nothing.
class QJPlainTextEditView : public QJPlainTextView
{
public:
    explicit QJPlainTextEditView(QPlainTextEdit *edit = nullptr) : m_edit(edit) {}

    QPlainTextEdit *edit() const { return m_edit; }
    QString text() const override;
    void setText(const QString &text) override;
    void scrollToEnd() override;

private:
    QPointer<QPlainTextEdit> m_edit;
};
