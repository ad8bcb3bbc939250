/*
 * Keeps track of the picture files a node refers to: it lists them, maps names to stored files,
 * drops references the document store cannot resolve and copies outside files into the store. A
 * node's own references are its URL-typed custom values and its background image. images() and
 * clearBrokenImages() recurse through the children, so a call on the top node covers the whole
 * tree. Every resolution goes through sandwichController(), and a node without one treats each
 * stored reference as broken.
 */
#include "nodes/QJNode.h"

#include "foundation/NSURL.h"
#include "foundation/QJLog.h"
#include "nodes/QJCairnsImageSaving.h"
#include "nodes/QJTopNode.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>

#include <sys/stat.h>

namespace {

bool isURL(const QVariant &value)
{
    return value.typeId() == QMetaType::QUrl;
}

// Writes "<operation>: <detail>" to the page's store log; a detached node has
// no store and its lines are lost.
// Only a local regular file (links resolved) that reads as an image is copied
// into the store: a FIFO or a device would hang the copy, and any other file
// would travel in a shared document.
bool isCopyableImage(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return !QImageReader::imageFormat(url.toLocalFile()).isEmpty();
}

} // namespace

QStringList QJNode::customImages() const
{
    QStringList names;
    // Names are last path components, so two URLs ending in the same file name give duplicate
    // entries.
    for (const QVariant &value : m_custom) {
        if (isURL(value))
            names.append(NSURL::lastPathComponent(value.toUrl()));
    }
    return names;
}

std::optional<QStringList> QJNode::images() const
{
    // A substitute node makes the listing nullopt, and a child's nullopt propagates up, so one
    // such node anywhere hides the tree's images.
    if (isSubstitute()) {
        QJLog::log("images", QStringLiteral("node %1 of the unknown class %2 cannot list its images")
                                 .arg(uid(), archivedClassChain().value(0)));
        return std::nullopt;
    }
    QStringList names = customImages();
    if (!m_backgroundImage.isEmpty())
        names.append(NSURL::lastPathComponent(m_backgroundImage));
    for (const auto &child : m_children) {
        const std::optional<QStringList> childNames = child->images();
        if (!childNames)
            return std::nullopt;
        // Child names are merged without duplicating names already collected.
        for (const QString &name : *childNames) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

namespace {

// Each listed image with its stored file, in the listing's order; a name the
// store has no file for is logged and left out.
QList<std::pair<QString, QUrl>> storedImageURLs(const QJNode &node)
{
    QList<std::pair<QString, QUrl>> found;
    const auto store = node.sandwichController();
    // A failed listing is read as an empty one.
    for (const QString &name : node.images().value_or(QStringList())) {
        const QUrl url = store ? store->urlForFilename(name) : QUrl();
        if (url.isEmpty())
            QJLog::line(QStringLiteral("Cairns Error: imagePaths: image '%1' doesn't seem to have a url.").arg(name));
        else
            found.append({name, url});
    }
    return found;
}

} // namespace

QList<QUrl> QJNode::imagePaths() const
{
    QList<QUrl> paths;
    for (const auto &entry : storedImageURLs(*this))
        paths.append(entry.second);
    return paths;
}

QVariantMap QJNode::imageDictionary() const
{
    QVariantMap dictionary;
    for (const auto &[name, url] : storedImageURLs(*this))
        dictionary.insert(name, url);
    return dictionary;
}

int QJNode::clearBrokenCustomImages()
{
    const auto store = sandwichController();
    int cleared = 0;
    for (auto it = m_custom.begin(); it != m_custom.end();) {
        // Non-URL values are kept; a URL is kept only when a store exists and resolves it.
        if (!isURL(it.value()) || (store && !store->urlForUrl(it.value().toUrl()).isEmpty())) {
            ++it;
            continue;
        }
        logToDocument("QJNode::clearBrokenCustomImages",
                   QStringLiteral("Clearing a broken image. Detail: Custom URL = %1")
                       .arg(QJLog::describe(it.value().toUrl())));
        // erase returns the next iterator, so the loop advances without skipping an entry.
        it = m_custom.erase(it);
        ++cleared;
    }
    return cleared;
}

int QJNode::clearBrokenImages()
{
    int cleared = clearBrokenCustomImages();
    if (!m_backgroundImage.isEmpty()) {
        const auto store = sandwichController();
        if (!store || store->urlForUrl(m_backgroundImage).isEmpty()) {
            logToDocument("QJNode::clearBrokenImages",
                       QStringLiteral("Clearing a broken image. Detail: Background Image URL = %1")
                           .arg(QJLog::describe(m_backgroundImage)));
            m_backgroundImage = QUrl();
            ++cleared;
        }
    }
    for (const auto &child : _children())
        cleared += child->clearBrokenImages();
    return cleared;
}

void QJNode::logToDocument(const char *operation, const QString &message) const
{
    // A null operation writes the message without a prefix.
    if (const auto store = sandwichController())
        store->log(operation ? QJLog::formatLine(operation, message) : message);
}

int QJTopNode::clearBrokenImages()
{
    const int cleared = QJNodeContainer::clearBrokenImages();
    // One summary line for the whole tree, and none when nothing was cleared.
    if (cleared == 1)
        logToDocument("QJTopNode::clearBrokenImages", QStringLiteral("Cleared a broken image from a Cairns page."));
    else if (cleared > 1)
        logToDocument("QJTopNode::clearBrokenImages",
                   QStringLiteral("Cleared %1 broken images from a Cairns page.").arg(cleared));
    return cleared;
}

bool QJNode::rebaseNeeded(const QUrl &url) const
{
    // An empty URL never needs rebasing; without a store any URL does, though rebaseURL then
    // returns empty.
    if (url.isEmpty())
        return false;
    const auto store = sandwichController();
    return !store || store->urlForUrl(url).isEmpty();
}

QUrl QJNode::rebaseURL(const QUrl &url) const
{
    if (!rebaseNeeded(url))
        return QUrl();
    const auto store = sandwichController();
    if (!store)
        return QUrl();
    if (!isCopyableImage(url)) {
        QJLog::log("rebaseURL", QStringLiteral("%1 is not a local image file; the reference stays as it is")
                                    .arg(QJLog::describe(url)));
        return QUrl();
    }
    // The store copies the file and answers its new address; an empty answer leaves the value
    // unchanged.
    return store->addCustomImage(url);
}

void QJNode::rebaseCustomImages()
{
    // Looked for first: writing through the map would copy it when shared.
    if (std::none_of(m_custom.cbegin(), m_custom.cend(), isURL))
        return;
    for (auto it = m_custom.begin(); it != m_custom.end(); ++it) {
        if (!isURL(it.value()))
            continue;
        const QUrl rebased = rebaseURL(it.value().toUrl());
        // URLs the store already resolves, or that cannot be copied, keep their old value.
        if (!rebased.isEmpty())
            it.value() = rebased;
    }
}

void QJNode::rebaseBackgroundImage()
{
    const QUrl rebased = rebaseURL(m_backgroundImage);
    if (rebased.isEmpty())
        return;
    m_backgroundImage = rebased;
    // Caches are flushed only when the background actually changed.
    flushCaches();
}
