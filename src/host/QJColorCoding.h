#pragma once

class QJArchiveClassRegistry;

// The platform's keyed colour object ("NSColor") for QColor, after the public
// descriptions of the format: "NSColorSpace" 1 or 2 with "NSRGB" (text
// "r g b [a]", usually NUL-terminated), 3 or 4 with "NSWhite" ("w [a]"), 5 with
// "NSCMYK", 6 (catalog colour) with its nested "NSColor"; newer archives give
// "NSComponents" instead of the component text. Every form is read into the
// colour's components and alpha; colours are written as calibrated RGB (space
// 1), the form of the node defaults. A colour with no RGB form (a pattern)
// stays an opaque object and a caller asking for a colour gets none.
class QJColorCoding
{
public:
    static bool registerCoding(QJArchiveClassRegistry &registry);
};
