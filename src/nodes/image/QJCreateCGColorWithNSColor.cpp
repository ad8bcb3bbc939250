/*
 * An invalid colour stays invalid; any other converts to RGB.
 */
#include "nodes/image/QJCreateCGColorWithNSColor.h"

QColor QJCreateCGColorWithNSColor(const QColor &color)
{
    return color.isValid() ? color.toRgb() : QColor();
}
