#include "nodes/image/QJShadowKernel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Across the straight edge of an opaque half-plane a Gaussian of sigma s gives
// 255 * Q(d / s) at distance d outside; the three boxes must follow it, and
// stop within twice the blur, the margin the image layer leaves. (Three boxes
// are coarse at the smallest blurs: within 8% of full scale.)
TEST(QJShadowKernel, FollowsTheGaussianOfHalfTheBlurWithinItsMargin)
{
    for (const float blur : {2.0f, 5.0f, 8.0f, 20.0f}) {
        const QJShadowKernel kernel(blur);
        EXPECT_LE(kernel.reach(), 2 * blur) << blur;
        EXPECT_GT(kernel.reach(), 0) << blur;

        QImage halfPlane(200, 200, QImage::Format_ARGB32_Premultiplied);
        halfPlane.fill(Qt::transparent);
        for (int y = 0; y < halfPlane.height(); ++y)
            for (int x = 0; x < 100; ++x)
                halfPlane.setPixel(x, y, qRgba(0, 0, 0, 255));
        const QImage shadow = kernel.shadowOf(halfPlane, Qt::black);
        ASSERT_EQ(shadow.size(), halfPlane.size() + QSize(2, 2) * kernel.reach());

        const double sigma = blur / 2.0;
        const int row = shadow.height() / 2;
        for (const double distance : {0.5, sigma, 2 * sigma}) {
            // Pixel centres: the edge lies between pixel 99 and 100.
            const int x = kernel.reach() + 100 + int(std::lround(distance - 0.5));
            const double centre = int(std::lround(distance - 0.5)) + 0.5;
            const double expected = 255 * 0.5 * std::erfc(centre / sigma / std::sqrt(2.0));
            EXPECT_NEAR(qAlpha(shadow.pixel(x, row)), expected, 20) << "blur " << blur << " at " << distance;
        }
        EXPECT_EQ(qAlpha(shadow.pixel(shadow.width() - 1, row)), 0) << blur;
        EXPECT_EQ(qAlpha(shadow.pixel(kernel.reach() + 50, row)), 255) << blur;
    }
}

TEST(QJShadowKernel, NoBlurIsTheAlphaInTheColour)
{
    const QJShadowKernel kernel(0.4f);
    EXPECT_EQ(kernel.reach(), 0);
    QImage picture(2, 1, QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, qPremultiply(qRgba(10, 200, 30, 128)));
    picture.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage shadow = kernel.shadowOf(picture, QColor(0, 0, 255, 128));
    EXPECT_EQ(shadow.pixel(0, 0), qPremultiply(qRgba(0, 0, 255, 64)));
    EXPECT_EQ(qAlpha(shadow.pixel(1, 0)), 0);
}

} // namespace
