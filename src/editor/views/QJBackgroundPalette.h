#pragma once

#include "editor/views/QJGradient.h"

#include <QColor>

// The three greys of a background view and the gradient through them at
// locations 0, 0.5 and 1. Each view class keeps one for the process.
struct QJBackgroundPalette
{
    QJBackgroundPalette(qreal top, qreal middle, qreal bottom)
        : topGradiantColor(QJGradient::white(top)), middleGradiantColor(QJGradient::white(middle)),
          bottomGradiantColor(QJGradient::white(bottom)),
          bgGradient({{0, topGradiantColor}, {0.5, middleGradiantColor}, {1, bottomGradiantColor}})
    {
    }

    QColor topGradiantColor;
    QColor middleGradiantColor;
    QColor bottomGradiantColor;
    QJGradient bgGradient;
};
