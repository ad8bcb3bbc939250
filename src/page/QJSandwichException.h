#pragma once

#include <QString>

#include <stdexcept>

// The one failure the document store raises: a save that could not make its
// container. The name says which step failed ("nil destination", "nil data",
// "nil files", "nil filling", "nil sandwich"); the reason is the localized text
// shown to the user.
class QJSandwichException : public std::runtime_error
{
public:
    QJSandwichException(const QString &name, const QString &reason)
        : std::runtime_error((name + QLatin1String(": ") + reason).toStdString()), m_name(name), m_reason(reason)
    {
    }

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }

private:
    QString m_name;
    QString m_reason;
};
