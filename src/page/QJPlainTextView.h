#pragma once

#include <QString>

// A plain-text view as the page model reaches it: the developer window's log
// and dump areas. The editor implements it over its text widgets; tests use a
// string. Main thread only.
class QJPlainTextView
{
public:
    virtual ~QJPlainTextView() = default;

    virtual QString text() const = 0;
    // Replaces the whole text.
    virtual void setText(const QString &text) = 0;
    virtual void scrollToEnd() = 0;
};
