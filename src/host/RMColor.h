#pragma once

#include <QColor>
#include <QString>

// The host's HTML colour texts.
namespace RMColor {

// "#" and six lower-case hexadecimal digits; each channel is the colour's
// red, green or blue component (0..1, clamped) times 255, rounded half away
// from zero. Alpha is not written. An invalid colour answers null.
QString htmlColorString(const QColor &color);

// Reads "#rrggbb" or "#rgb" (hexadecimal digits of either case, surrounding
// white space ignored) as an opaque colour. The "#" may be left out of the
// six-digit form, which older documents write bare, but not out of the short
// form, so that words such as "add" or "bed" are not colours. Anything else
// answers an invalid QColor.
QColor colorWithHTMLColorString(const QString &text);

} // namespace RMColor
