#pragma once

#include <QColor>

// A colour as the layers keep it: none (an invalid colour) for none, otherwise
// the colour converted to sRGB with the same red, green, blue and alpha. The
// system's calibrated and generic RGB spaces are both sRGB here, so the second
// name is the same function.
QColor QJCreateCGColorWithNSColor(const QColor &color);
inline constexpr auto &CGColorCreateWithNSColor = QJCreateCGColorWithNSColor;
