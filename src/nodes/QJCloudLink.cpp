/*
 * Derives every address of a linked cloud item from one base string, and goes through the shared
 * cloud client for the item's title, its cache entry and its HTML. Each accessor copies its string
 * under the lock, and each derived method reads the base once, so a concurrent set cannot mix two
 * bases into one answer. revalidatedContent returns the stored HTML at once and hands the fetch to
 * a network task. That task writes back through the setter, then schedules the element's refresh
 * on the main queue.
 */
#include "nodes/QJCloudLink.h"

#include "foundation/NSString.h"
#include "foundation/QJScheduler.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJNode.h"

QString QJCloudLink::cachedContentString() const
{
    std::lock_guard guard(m_lock);
    return m_cachedContentString;
}

void QJCloudLink::setCachedContentString(const QString &value)
{
    std::lock_guard guard(m_lock);
    m_cachedContentString = value;
}

QString QJCloudLink::contentURLString() const
{
    std::lock_guard guard(m_lock);
    return m_contentURLString;
}

void QJCloudLink::setContentURLString(const QString &value)
{
    std::lock_guard guard(m_lock);
    m_contentURLString = value;
}

QString QJCloudLink::previewURLString() const
{
    const QString base = contentURLString();
    return base.isNull() ? QString() : base + QStringLiteral("/preview");
}

QString QJCloudLink::jsonURLString() const
{
    const QString base = contentURLString();
    return base.isNull() ? QString() : base + QStringLiteral("/json");
}

QString QJCloudLink::postId() const
{
    const QString base = contentURLString();
    return base.isNull() ? QString() : NSString::lastPathComponent(base);
}

QUrl QJCloudLink::editURL() const
{
    const QString base = contentURLString();
    // Unlinked, the edit target is the user page, which is an empty URL while that setting is
    // unset.
    if (base.isNull())
        return QJCloudClient::shared()->userPageURL();
    return QUrl(base + QStringLiteral("/edit"), QUrl::StrictMode);
}

QString QJCloudLink::titleOrPrompt(const QString &prompt) const
{
    if (contentURLString().isNull())
        return prompt;
    const QVariant title = QJCloudClient::shared()->cloudValueForURL(jsonURLString(), QStringLiteral("title"));
    // When the title cannot be had, the result is a null string, not the prompt; only an unlinked
    // item shows the prompt.
    return title.typeId() == QMetaType::QString ? title.toString() : QString();
}

void QJCloudLink::dropCachedItem() const
{
    // Unlinked, there is no json address, so nothing is cleared.
    if (!contentURLString().isNull())
        QJCloudClient::shared()->clearCloudCachedValueForKey(jsonURLString());
}

QString QJCloudLink::revalidatedContent(std::shared_ptr<QJNode> element) const
{
    const QString address = jsonURLString();
    if (address.isNull())
        return QString();
    auto *link = const_cast<QJCloudLink *>(this);
    QJScheduler::shared().runNetworkTask([element = std::move(element), link, address]() mutable {
        // This is served from the client's cache when it holds the item; otherwise it blocks this
        // worker thread for the read.
        const QVariant html = QJCloudClient::shared()->cloudValueForURL(address, QStringLiteral("html"));
        const bool fresher = html.typeId() == QMetaType::QString && html.toString() != link->cachedContentString();
        if (fresher)
            link->setCachedContentString(html.toString());
        // fresher is captured by value; on the main thread, work is done only when the stored copy
        // was replaced.
        QJScheduler::shared().postToMainQueue([held = std::move(element), fresher] {
            if (fresher) {
                held->flushInnerCache();
                held->setNeedsRefresh();
            }
        });
    });
    // Returns before the task finishes, so the render that triggers a change still shows the older
    // copy.
    return cachedContentString();
}
