/*
 * Sets the background to a tiled picture, keeping the picture to read back.
 */
#include "nodes/image/QJPatternLayer.h"

#include "nodes/image/QJImageDecoder.h"

void QJPatternLayer::setBackgroundPattern(const QImage &picture)
{
    m_patternImage = picture;
    setBackground(picture.isNull() ? QBrush() : QBrush(picture));
}

void QJPatternLayer::setBackgroundPattern(const QUrl &url)
{
    // An address that is not a local file clears the background, as a failed decode does.
    const std::optional<QJDecodedImage> decoded =
        url.isLocalFile() ? QJImageDecoder::forFile(url.toLocalFile()).decode() : std::nullopt;
    setBackgroundPattern(decoded ? decoded->pixels : QImage());
}
