#include "nodes/image/QJShadowKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// An 8-bit alpha plane, row after row.
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;
    uint8_t *row(int y) { return values.data() + size_t(y) * size_t(width); }
};

// Division by a box's width as a multiply and shift: a division per pixel would
// cost more than the rest of the pass.
struct Divisor
{
    explicit Divisor(int d) : multiplier((65536u + uint32_t(d) / 2) / uint32_t(d)) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t(std::min<uint32_t>(255, (sum * multiplier + 32768) >> 16)); }
    uint32_t multiplier;
};

void horizontalPass(Plane &plane, int radius)
{
    const Divisor divide(2 * radius + 1);
    std::vector<uint8_t> source(size_t(plane.width));
    for (int y = 0; y < plane.height; ++y) {
        uint8_t *row = plane.row(y);
        std::copy(row, row + plane.width, source.begin());
        uint32_t sum = 0;
        for (int x = 0; x < std::min(radius, plane.width); ++x)
            sum += source[size_t(x)];
        for (int x = 0; x < plane.width; ++x) {
            if (x + radius < plane.width)
                sum += source[size_t(x + radius)];
            row[x] = divide(sum);
            if (x - radius >= 0)
                sum -= source[size_t(x - radius)];
        }
    }
}

// Rows are summed as whole lines, so the inner loops run along memory.
void verticalPass(Plane &plane, Plane &scratch, int radius)
{
    const Divisor divide(2 * radius + 1);
    std::vector<uint32_t> sums(size_t(plane.width), 0);
    const auto add = [&](int y, int sign) {
        const uint8_t *row = plane.row(y);
        for (int x = 0; x < plane.width; ++x)
            sums[size_t(x)] += uint32_t(sign * row[x]);
    };
    for (int y = 0; y < std::min(radius, plane.height); ++y)
        add(y, 1);
    for (int y = 0; y < plane.height; ++y) {
        if (y + radius < plane.height)
            add(y + radius, 1);
        uint8_t *out = scratch.row(y);
        for (int x = 0; x < plane.width; ++x)
            out[x] = divide(sums[size_t(x)]);
        if (y - radius >= 0)
            add(y - radius, -1);
    }
    std::swap(plane.values, scratch.values);
}

} // namespace

QJShadowKernel::QJShadowKernel(float blur)
{
    // Box widths for three passes whose variances add up to sigma squared.
    const double sigma = std::max(0.0f, blur) / 2.0;
    const double variance = sigma * sigma;
    const int passes = 3;
    int lower = int(std::floor(std::sqrt(12.0 * variance / passes + 1.0)));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double lowerCount =
        (12.0 * variance - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int lowerPasses = int(std::lround(lowerCount));
    for (int pass = 0; pass < passes; ++pass)
        m_radii[pass] = ((pass < lowerPasses ? lower : upper) - 1) / 2;
}

QImage QJShadowKernel::shadowOf(const QImage &picture, const QColor &color) const
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int margin = reach();
    Plane plane{source.width() + 2 * margin, source.height() + 2 * margin, {}};
    plane.values.assign(size_t(plane.width) * size_t(plane.height), 0);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uint8_t *row = plane.row(y + margin) + margin;
        for (int x = 0; x < source.width(); ++x)
            row[x] = uint8_t(qAlpha(line[x]));
    }
    Plane scratch{plane.width, plane.height, std::vector<uint8_t>(plane.values.size())};
    for (const int radius : m_radii) {
        if (radius > 0) {
            horizontalPass(plane, radius);
            verticalPass(plane, scratch, radius);
        }
    }

    // One premultiplied shadow pixel for each alpha value.
    QRgb pixels[256];
    const QRgb tint = color.isValid() ? color.rgba() : qRgba(0, 0, 0, 255);
    for (int a = 0; a < 256; ++a) {
        const int alpha = (qAlpha(tint) * a + 127) / 255;
        pixels[a] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), alpha));
    }
    QImage shadow(plane.width, plane.height, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return shadow;
    for (int y = 0; y < plane.height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        const uint8_t *row = plane.row(y);
        for (int x = 0; x < plane.width; ++x)
            line[x] = pixels[row[x]];
    }
    return shadow;
}
