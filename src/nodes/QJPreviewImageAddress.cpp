/*
 * Writes and reads the preview's picture addresses and finds the picture an address names.
 * toString percent-encodes each part into the path and query, and parse splits the still-encoded
 * path before decoding each part. bitmapUnder searches the page tree for the node with the
 * address's uid and takes its keyed bitmap or, without a key, its transformed image. body turns
 * the bitmap into the response bytes.
 */
#include "nodes/QJPreviewImageAddress.h"

#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/image/QJImageEncoder.h"

namespace {

QString encoded(const QString &segment)
{
    // toPercentEncoding leaves only unreserved characters as they are, so a '/' or '?' inside a
    // uid cannot split the path or start the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QString decoded(const QString &segment)
{
    // The encoded text is pure ASCII, so toLatin1 loses nothing before decoding.
    return QUrl::fromPercentEncoding(segment.toLatin1());
}

// Depth first over the subtree, the node itself included.
std::shared_ptr<QJNode> nodeWithUid(const std::shared_ptr<QJNode> &node, const QString &uid)
{
    if (!node)
        return nullptr;
    // Searches in preorder, so when uids repeat, the first node met is the one returned.
    if (node->uid() == uid)
        return node;
    for (const auto &child : node->_children()) {
        if (auto found = nodeWithUid(child, uid))
            return found;
    }
    return nullptr;
}

} // namespace

QString QJPreviewImageAddress::toString() const
{
    QString address = QString::fromLatin1(scheme) + QStringLiteral(":///") + encoded(guid) + QLatin1Char('/')
                      + encoded(uid);
    if (!key.isEmpty())
        address += QLatin1Char('/') + encoded(key);
    return address + QLatin1Char('?') + encoded(uuid);
}

std::optional<QJPreviewImageAddress> QJPreviewImageAddress::parse(const QUrl &url)
{
    if (url.scheme() != QLatin1String(scheme))
        return std::nullopt;
    // The path is taken fully encoded, so an encoded slash in a uid stays "%2F" and does not
    // split. For example, "/g/a%2Fb" gives ["", "g", "a%2Fb"], which is three segments and no key.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    // The path starts with "/": its first segment is empty.
    if (segments.size() < 3 || segments.size() > 4 || !segments.first().isEmpty())
        return std::nullopt;
    QJPreviewImageAddress address;
    address.guid = decoded(segments.at(1));
    address.uid = decoded(segments.at(2));
    if (segments.size() == 4)
        address.key = decoded(segments.at(3));
    address.uuid = decoded(url.query(QUrl::FullyEncoded));
    return address;
}

std::optional<QJBitmap> QJPreviewImageAddress::bitmapUnder(const std::shared_ptr<QJNode> &root) const
{
    return bitmapOf(nodeWithUid(root, uid), key);
}

std::optional<QJBitmap> QJPreviewImageAddress::bitmapOf(const std::shared_ptr<QJNode> &node, const QString &key)
{
    if (!node)
        return std::nullopt;
    // A key asks the node for that key's bitmap whatever the node's type. Without a key, only an
    // image node has a picture.
    if (!key.isEmpty())
        return node->bitmapForKey(key);
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(node);
    return image ? image->transformedBitmap() : std::nullopt;
}

QByteArray QJPreviewImageAddress::body(const QJBitmap &bitmap)
{
    return QJImageEncoder::fastPNG(bitmap.image);
}
