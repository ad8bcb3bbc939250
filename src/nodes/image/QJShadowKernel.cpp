#include "nodes/image/QJShadowKernel.h"

#include "nodes/image/QJPixelBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// An 8-bit plane held in an alpha-only picture, so that a black shadow is
// drawn straight from it.
struct Plane
{
    explicit Plane(QImage &image)
        : width(image.width()), height(image.height()), stride(image.bytesPerLine()), bits(image.bits())
    {
    }
    uint8_t *row(int y) const { return bits + qsizetype(y) * stride; }

    int width;
    int height;
    qsizetype stride;
    uint8_t *bits;
};

// Division by a box's width as a multiply and shift: a division per pixel would
// cost more than the rest of the pass.
struct Divisor
{
    explicit Divisor(int d) : multiplier((65536u + uint32_t(d) / 2) / uint32_t(d)) {}
    uint8_t operator()(uint32_t sum) const { return uint8_t(std::min<uint32_t>(255, (sum * multiplier + 32768) >> 16)); }
    uint32_t multiplier;
};

// All horizontal passes of a row while it sits in the cache, between two
// buffers whose zero padding stands for the transparent outside. A running sum
// along the row would chain every pixel to the one before; the row's prefix
// sums chain only one addition, and each box's sum is then a difference of two
// of them that the compiler computes many pixels at a time.
void horizontalPasses(const Plane &plane, const int (&radii)[3])
{
    const int pad = *std::max_element(std::begin(radii), std::end(radii));
    const size_t padded = size_t(plane.width + 2 * pad);
    std::vector<uint8_t> first(padded, 0);
    std::vector<uint8_t> second(padded, 0);
    std::vector<uint32_t> prefix(padded + 1, 0);
    for (int y = 0; y < plane.height; ++y) {
        uint8_t *row = plane.row(y);
        uint8_t *in = first.data() + pad;
        uint8_t *out = second.data() + pad;
        std::copy(row, row + plane.width, in);
        for (const int radius : radii) {
            if (radius == 0)
                continue;
            const Divisor divide(2 * radius + 1);
            // prefix[i] sums the padded row's first i pixels.
            const uint8_t *whole = in - pad;
            uint32_t sum = 0;
            for (size_t i = 0; i < padded; ++i) {
                sum += whole[i];
                prefix[i + 1] = sum;
            }
            const uint32_t *high = prefix.data() + pad + radius + 1;
            const uint32_t *low = prefix.data() + pad - radius;
            for (int x = 0; x < plane.width; ++x)
                out[x] = divide(high[x] - low[x]);
            std::swap(in, out);
        }
        std::copy(in, in + plane.width, row);
    }
}

// Rows are summed as whole lines, so the inner loop runs along memory: each
// output row adds the row entering the box and drops the one leaving it in the
// same sweep.
void verticalPass(const Plane &plane, const Plane &scratch, int radius)
{
    const Divisor divide(2 * radius + 1);
    std::vector<uint32_t> sums(size_t(plane.width), 0);
    std::vector<uint8_t> none(size_t(plane.width), 0);
    uint32_t *total = sums.data();
    for (int y = 0; y < std::min(radius, plane.height); ++y) {
        const uint8_t *row = plane.row(y);
        for (int x = 0; x < plane.width; ++x)
            total[x] += row[x];
    }
    for (int y = 0; y < plane.height; ++y) {
        const uint8_t *entering = y + radius < plane.height ? plane.row(y + radius) : none.data();
        const uint8_t *leaving = y - radius >= 0 ? plane.row(y - radius) : none.data();
        uint8_t *out = scratch.row(y);
        for (int x = 0; x < plane.width; ++x) {
            const uint32_t sum = total[x] + entering[x];
            out[x] = divide(sum);
            total[x] = sum - leaving[x];
        }
    }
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
    QImage alpha = QJPixelBuffers::image(QSize(source.width() + 2 * margin, source.height() + 2 * margin),
                                         QImage::Format_Alpha8);
    QImage spare = QJPixelBuffers::image(alpha.size(), QImage::Format_Alpha8);
    if (alpha.isNull() || spare.isNull())
        return QImage();
    alpha.fill(0);
    const Plane plane(alpha);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uint8_t *row = plane.row(y + margin) + margin;
        for (int x = 0; x < width; ++x)
            row[x] = uint8_t(qAlpha(line[x]));
    }
    if (margin > 0)
        horizontalPasses(plane, m_radii);
    for (const int radius : m_radii) {
        if (radius > 0) {
            verticalPass(Plane(alpha), Plane(spare), radius);
            alpha.swap(spare);
        }
    }

    // An alpha-only picture draws as black.
    const QRgb tint = color.isValid() ? color.rgba() : qRgba(0, 0, 0, 255);
    if (tint == qRgba(0, 0, 0, 255))
        return alpha;
    QRgb pixels[256];
    for (int a = 0; a < 256; ++a)
        pixels[a] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), (qAlpha(tint) * a + 127) / 255));
    QImage shadow = QJPixelBuffers::image(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return shadow;
    const Plane blurred(alpha);
    for (int y = 0; y < blurred.height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        const uint8_t *row = blurred.row(y);
        for (int x = 0; x < blurred.width; ++x)
            line[x] = pixels[row[x]];
    }
    return shadow;
}
