#pragma once

#include "nodes/image/QJPatternLayer.h"

// The flat grey behind an image being edited.
class QJLinenPatternLayer : public QJPatternLayer
{
public:
    QJLinenPatternLayer() { setBackground(backgroundColor()); }

    // sRGB grey 0.66, opaque; made once.
    static QBrush backgroundColor();
};
