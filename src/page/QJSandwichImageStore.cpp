/*
 * Adapts the QJCairnsImageSaving interface onto a shared QJSandwich. Each override passes its
 * arguments to the member of the same name on the held sandwich. When the pointer is null, the
 * overrides return an empty QString or QUrl, or do nothing.
 */
#include "page/QJSandwichImageStore.h"

#include "page/QJSandwich.h"

// Without a store every operation answers none.

QString QJSandwichImageStore::addImage(const QUrl &fileURL)
{
    return m_sandwich ? m_sandwich->addImage(fileURL) : QString();
}

// The keyed overload returns nothing, so the caller cannot tell whether a missing store dropped
// the image.
void QJSandwichImageStore::addImage(const QUrl &fileURL, const QString &forKey)
{
    if (m_sandwich)
        m_sandwich->addImage(fileURL, forKey);
}

QUrl QJSandwichImageStore::addCustomImage(const QUrl &fileURL)
{
    return m_sandwich ? m_sandwich->addCustomImage(fileURL) : QUrl();
}

QUrl QJSandwichImageStore::urlForUrl(const QUrl &url)
{
    return m_sandwich ? m_sandwich->urlForUrl(url) : QUrl();
}

QUrl QJSandwichImageStore::urlForFilename(const QString &name)
{
    return m_sandwich ? m_sandwich->urlForFilename(name) : QUrl();
}

void QJSandwichImageStore::log(const QString &text)
{
    if (m_sandwich)
        m_sandwich->log(text);
}

void QJSandwichImageStore::displayFatalLog(const QString &message)
{
    if (m_sandwich)
        m_sandwich->displayFatalLog(message);
}
