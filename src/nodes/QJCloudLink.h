#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>

class QJNode;

// The link of an element to a cloud item: the item's base address and the
// last HTML fetched for it, both read and written under the link's lock (the
// fetch task writes from a background thread; reads answer copies; a null
// string is none), and what follows from them. Shared by every element kind
// that can show a cloud item.
class QJCloudLink
{
public:
    QString cachedContentString() const;
    void setCachedContentString(const QString &value);
    QString contentURLString() const;
    void setContentURLString(const QString &value);

    // "%@/preview", "%@/json" and the last path component of the base
    // address; none without one.
    QString previewURLString() const;
    QString jsonURLString() const;
    QString postId() const;
    // "%@/edit" of the base address; without one, the service's user page.
    QUrl editURL() const;

protected:
    ~QJCloudLink() = default;

    // The prompt while unlinked, else the item's "title" (none when it
    // cannot be had).
    QString titleOrPrompt(const QString &prompt) const;
    // Drops the item's cached JSON, so that the next render fetches it.
    void dropCachedItem() const;
    // The stored HTML of the item (none without one), after starting a
    // background fetch of the item's "html". When that differs from the stored
    // copy, the copy is replaced and the element's inner cache dropped and a
    // refresh scheduled, on the main thread. The task holds the element (which
    // is this link) and lets it go on the main thread, so an element removed
    // meanwhile is never destroyed on a worker.
    QString revalidatedContent(std::shared_ptr<QJNode> element) const;

private:
    // Guards the two strings; taken alone, never while calling out.
    mutable std::mutex m_lock;
    QString m_cachedContentString;
    QString m_contentURLString;
};
