#pragma once

#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>

class QJKeyedArchiver;
class QJKeyedUnarchiver;

// One box setting of a node (border widths, corner radii, margin or padding):
// one width for every side, or, when `advanced`, a width for each side.
struct QJBoxSides
{
    // Which four sides a box has; it decides their CSS order.
    enum class Shape {
        Widths,  // Top, Bottom, Left, Right
        Corners, // TopLeft, TopRight, BottomLeft, BottomRight
    };

    // How one box is named in archives, the property-list form and key paths.
    // The names are literals: the archive finds UTF-8 keys without a conversion.
    struct Spelling
    {
        Shape shape = Shape::Widths;
        const char *advanced = nullptr;          // "marginAdvanced"
        const char *all = nullptr;               // "marginWidth"
        std::array<const char *, 4> sides = {}; // in their written order
        // The switch older archives wrote in place of `advanced` ("marginEnable");
        // none for a box that had none, whose keys are read one by one.
        const char *enable = nullptr;

        // Every key of the box: the flag, the one width, then the sides.
        QStringList names() const;
    };

    bool advanced = false;
    int all = 0;
    std::array<int, 4> sides{}; // in their written order (see Shape)

    friend bool operator==(const QJBoxSides &, const QJBoxSides &) = default;

    // Whether the box shows at all: a side above 0 when advanced, else the one width.
    bool hasEffect() const;
    // The CSS value: the four sides clockwise from the top (or top-left) when
    // advanced, else the one width with a leading space; "" without effect.
    QString cssText(Shape shape) const;
    // A width as CSS writes it: "0" or "<n>px".
    static QString px(int value);

    // Writes the flag, the one width and the sides; `afterFlag` writes what the
    // archive keeps between the flag and the widths (the border's colour).
    void encode(QJKeyedArchiver &coder, const Spelling &spelling, const std::function<void()> &afterFlag) const;
    // Reads the box from an archive into *this. With the flag present, every
    // width is read (0 when absent). Older archives: the sides are read when the
    // enable switch is on, the one width becomes the largest side and the box is
    // advanced when the sides differ. A box without such a switch reads only the
    // keys present, keeping the other values. `afterFlag` runs where encode ran it.
    void decode(QJKeyedUnarchiver &coder, const Spelling &spelling, const std::function<void()> &afterFlag);

    // The box in the block property-list form, under "default###<key>": when
    // advanced and shown, the flag and the four sides; else the one width when
    // above 0. `whenShown` adds what belongs with a shown box (the border's colour).
    void writeForm(QVariantMap &form, const Spelling &spelling, const std::function<void()> &whenShown) const;
};
