#pragma once

#include "nodes/image/QJDecodedImage.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <optional>

class QImageReader;

// The one way the system reads a picture, from a file or from bytes: the first
// frame, turned upright by its orientation tag, converted from its embedded
// colour profile to sRGB. A picture too large to decode whole falls back to a
// thumbnail whose longest side is at most 2048 pixels, and that thumbnail is
// then the picture. A failure writes one log line naming the source (or tells
// the caller why) and answers none.
class QJImageDecoder
{
public:
    static constexpr int thumbnailSide = 2048;
    // Qt refuses to decode more than this many megabytes into one image. Its
    // default (128) sends photos above about 33 megapixels to the thumbnail
    // path; decompression bombs stay refused at this size.
    static constexpr int allocationLimitMegabytes = 512;
    // A header claiming more pixels than this is refused before any decode:
    // the thumbnail path streams every row through the reader, so a small
    // file claiming billions of pixels would keep it busy for minutes.
    static constexpr qint64 maximumPixels = qint64(1) << 30;

    // Sets the reader's allocation limit for the whole process; the framework
    // does it as it loads, so every reader in the process shares it.
    static void setUpAllocationLimit();

    static QJImageDecoder forFile(const QString &path);
    static QJImageDecoder forData(const QByteArray &data);

    // Whether the source opens and is in a picture format a reader knows.
    bool hasSource() const;
    // The picture's upright pixel size as its header gives it; invalid when
    // there is no source or the header does not tell.
    QSize uprightSize() const;

    // Decodes the first frame. With a drawn size, a JPEG is decoded at the
    // smallest of 1/2, 1/4 or 1/8 whose pixels still cover that size; the
    // answer's `size` stays the full upright size. A failure is logged; given
    // `failure`, it is told there instead, in a picture author's words, for
    // the caller to report.
    std::optional<QJDecodedImage> decode(QSizeF drawnSize = QSizeF(), QString *failure = nullptr) const;

    // The reduction (1, 2, 4 or 8) whose pixels cover the drawn size.
    static int reductionFor(QSize uprightSize, QSizeF drawnSize);

private:
    QJImageDecoder(const QString &path, const QByteArray &data, bool fromData);

    struct Source;
    Source openSource() const;
    QString sourceName() const;

    QString m_path;
    QByteArray m_data;
    bool m_fromData = false;
};
