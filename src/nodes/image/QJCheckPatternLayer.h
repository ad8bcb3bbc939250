#pragma once

#include "nodes/image/QJPatternLayer.h"

// The light check pattern that shows where an edited image is transparent.
class QJCheckPatternLayer : public QJPatternLayer
{
public:
    QJCheckPatternLayer() { setBackground(backgroundColor()); }

    // Tiled from the framework's "quilljack-check.png", made once; while the
    // resource is missing or unreadable there is no background, and the next
    // layer looks again.
    static QBrush backgroundColor();
};
