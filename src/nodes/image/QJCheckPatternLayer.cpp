/*
 * Builds the check brush from the framework resource and keeps it in a static; while it still has
 * no style, every call tries the resource again.
 */
#include "nodes/image/QJCheckPatternLayer.h"

#include "kit/QJFrameworkResources.h"
#include "nodes/image/QJImageDecoder.h"

QBrush QJCheckPatternLayer::backgroundColor()
{
    static QBrush pattern;
    if (pattern.style() == Qt::NoBrush) {
        const QString path = QJFrameworkResources::pathForResource(QStringLiteral("quilljack-check"), QStringLiteral("png"));
        const std::optional<QJDecodedImage> tile =
            path.isEmpty() ? std::nullopt : QJImageDecoder::forFile(path).decode();
        if (tile)
            pattern = QBrush(tile->pixels);
    }
    return pattern;
}
