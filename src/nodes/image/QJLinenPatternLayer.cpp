/*
 * Supplies the opaque grey brush used as the linen layer's background.
 */
#include "nodes/image/QJLinenPatternLayer.h"

QBrush QJLinenPatternLayer::backgroundColor()
{
    static const QBrush linen(QColor::fromRgbF(0.66f, 0.66f, 0.66f, 1.0f));
    return linen;
}
