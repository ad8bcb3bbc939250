#pragma once

#include <QColor>
#include <QtGlobal>

// Whether a pixel of a screenshot shows the colour, within the few units that
// antialiasing and colour conversion move it.
inline bool isColour(QRgb pixel, QColor colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 8 && qAbs(qGreen(pixel) - colour.green()) < 8
        && qAbs(qBlue(pixel) - colour.blue()) < 8;
}
