#pragma once

#include "nodes/image/QJBitmap.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QJNode;

// The addresses the editing preview fetches rendered pictures from, with the
// scheme "qjcairnspreview" and an empty host:
//   qjcairnspreview:///<guid>/<uid>?<uuid>        an image element's picture
//   qjcairnspreview:///<guid>/<uid>/<key>?<uuid>  a picture of a node's property
// The page's guid, the node's uid and the key are percent-encoded (uids from
// archives are free text); plain names and UUIDs are written as they are. The
// "uuid" changes whenever the picture may have changed, so the web view never
// shows a stale copy. Main thread only.
class QJPreviewImageAddress
{
public:
    static constexpr const char *scheme = "qjcairnspreview";

    QString guid;
    QString uid;
    QString key; // empty for an image element's own picture
    QString uuid;

    QString toString() const;
    // None for another scheme or a path of other than two or three segments.
    static std::optional<QJPreviewImageAddress> parse(const QUrl &url);

    // The picture the address names under the page root: the image element's
    // transformed picture, or the node's bitmap for the key; none when the uid
    // or the picture is unknown.
    std::optional<QJBitmap> bitmapUnder(const std::shared_ptr<QJNode> &root) const;
    // A rendered picture as the preview's response body: PNG at a fast
    // compression level (the web engine shows no TIFF), MIME "image/png".
    static QByteArray body(const QJBitmap &bitmap);
    static QString mimeType() { return QStringLiteral("image/png"); }
};
