/*
 * Checks the image decoder against a table of generated pictures. Each picture is written to a
 * temporary file and also passed as bytes, so forFile and forData are tested on the same input. A
 * row either expects an upright ARGB32 premultiplied picture with a known colour near its top-left
 * corner, or expects no picture and a given log line. Further tests cover a missing file, reduced
 * JPEG decodes that keep the full upright size, how the reduction factor is rounded, and the
 * fallback to a thumbnail when the allocation limit is lowered.
 */
#include "support/QJPictureFixtures.h"

#include "foundation/QJLog.h"
#include "nodes/image/QJImageDecoder.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>

using namespace QJPictureFixtures;

namespace {

// Encodes a 64 x 32 four-quarter picture as JPEG at quality 95 and sets the given orientation on
// it. JPEG loss is why the rows allow a tolerance of 40.
QByteArray jpegQuadrants(int orientation)
{
    return withOrientation(encoded(quadrants(64, 32, QImage::Format_RGB32), "jpeg", 95), orientation);
}

// Keeps the bytes up to the first occurrence of the two-byte marker plus half of what follows it.
// With the marker at 600 in 2000 bytes, 600 + 700 = 1300 bytes remain, so the header is whole and
// the pixel data stops partway.
QByteArray cutInItsScan()
{
    const QByteArray jpeg = jpegQuadrants(1);
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    return jpeg.left(scan + (jpeg.size() - scan) / 2);
}

// An 8 x 8 PNG of one flat colour tagged as Adobe RGB; its decoded pixels are compared with
// adobeInSRGB().
QByteArray iccTagged()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    image.setColorSpace(QColorSpace::AdobeRgb);
    return encoded(image, "png");
}

// The expected colour is the same triple mapped from Adobe RGB to sRGB by Qt's own transform, so
// the converted value is not written out by hand.
QColor adobeInSRGB()
{
    return QColorSpace(QColorSpace::AdobeRgb).transformationToColorSpace(QColorSpace::SRgb).map(QColor(40, 160, 90));
}

// One table row. bytes is a function, so each row builds its input when the test runs; it is
// called twice, once for the file and once for forData.
struct DecodeCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    QSize upright;        // invalid: none
    QColor topLeftColour; // at (1, 1) of the upright picture
    // Passed to near as the allowed difference from topLeftColour.
    int tolerance;
    const char *logged;   // the decoder's line when there is none
};

// Lets gtest show a failing row by its name rather than dumping the struct.
void PrintTo(const DecodeCase &row, std::ostream *out)
{
    *out << row.name;
}

class QJImageDecoderFiles : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(QJImageDecoderFiles, GiveTheUprightPictureOrNoneWithALogLine)
{
    const DecodeCase &test = GetParam();
    // QTemporaryDir deletes the folder and the picture file when it goes out of scope.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test.bytes());
    file.close();

    QJLogCapture log;
    // Both decoders go through the same checks. For rows that expect none, continue skips the size
    // checks that would dereference an empty optional.
    for (const QJImageDecoder &decoder : {QJImageDecoder::forFile(path), QJImageDecoder::forData(test.bytes())}) {
        const std::optional<QJDecodedImage> decoded = decoder.decode();
        if (!test.upright.isValid()) {
            EXPECT_FALSE(decoded);
            EXPECT_TRUE(log.contains(QString::fromLatin1(test.logged))) << log.lines().join('\n').toStdString();
            continue;
        }
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size, test.upright);
        // With no drawn size the pixels are full size, so the size field, the pixel dimensions and
        // uprightSize must all agree.
        EXPECT_EQ(decoded->pixels.size(), test.upright);
        EXPECT_EQ(decoded->pixels.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(decoder.uprightSize(), test.upright);
        // Probes one pixel in from the corner, which still lies inside the top-left quarter of
        // every upright picture in the table.
        EXPECT_TRUE(near(decoded->pixels.pixel(1, 1), test.topLeftColour, test.tolerance))
            << QColor::fromRgba(decoded->pixels.pixel(1, 1)).name(QColor::HexArgb).toStdString();
    }
}

// A half-transparent picture at 16 bits per channel; it must come out as 8-bit premultiplied
// ARGB32 with its colour within 3 of the colour it was filled with.
QImage sixteenBit()
{
    QImage image(6, 4, QImage::Format_RGBA64);
    image.fill(QColor(200, 100, 50, 128));
    return image;
}

// Sets the probed pixel (1, 1) to red at alpha 64, so a partly transparent colour must survive
// premultiplication.
QImage halfTransparent()
{
    QImage image = quadrants(10, 10, QImage::Format_ARGB32);
    image.setPixelColor(1, 1, QColor(255, 0, 0, 64));
    return image;
}

// Orientations 6 and 8 swap the sides, so the stored 64 x 32 becomes 32 x 64 upright. The final
// lambda names each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, QJImageDecoderFiles,
    testing::Values(
        // The stored top-left quarter is red: each orientation brings another
        // quarter to the top left.
        DecodeCase{"jpegOrientation1", [] { return jpegQuadrants(1); }, {64, 32}, topLeft, 40, ""},
        DecodeCase{"jpegOrientation3", [] { return jpegQuadrants(3); }, {64, 32}, bottomRight, 40, ""},
        DecodeCase{"jpegOrientation6", [] { return jpegQuadrants(6); }, {32, 64}, bottomLeft, 40, ""},
        DecodeCase{"jpegOrientation8", [] { return jpegQuadrants(8); }, {32, 64}, topRight, 40, ""},
        DecodeCase{"pngWithAlpha", [] { return encoded(halfTransparent(), "png"); }, {10, 10},
                   QColor(255, 0, 0, 64), 3, ""},
        DecodeCase{"png16Bit", [] { return encoded(sixteenBit(), "png"); }, {6, 4}, QColor(200, 100, 50, 128), 3,
                   ""},
        DecodeCase{"gifFirstFrame", [] { return gif(5, 3, {1, 2}, {Qt::black, topRight, bottomLeft}); }, {5, 3},
                   topRight, 0, ""},
        DecodeCase{"tiff", [] { return encoded(quadrants(12, 8), "tiff"); }, {12, 8}, topLeft, 0, ""},
        DecodeCase{"webp", [] { return encoded(quadrants(16, 8), "webp", 100); }, {16, 8}, topLeft, 8, ""},
        DecodeCase{"iccProfileToSRGB", iccTagged, {8, 8}, adobeInSRGB(), 2, ""},
        // A JPEG cut short decodes at its size, the missing rows filled, as
        // browsers show it.
        DecodeCase{"truncatedJpeg", cutInItsScan, {64, 32}, topLeft, 40, ""},
        DecodeCase{"truncated", [] { return encoded(quadrants(64, 64), "png").left(60); }, {}, {}, 0,
                   "could not decode"},
        DecodeCase{"empty", [] { return QByteArray(); }, {}, {}, 0, "is not a picture"},
        DecodeCase{"notAPicture", [] { return QByteArray("just some words, not a picture\n"); }, {}, {}, 0,
                   "is not a picture"},
        DecodeCase{"pngClaiming60000Square", [] { return pngClaiming(60000, 60000); }, {}, {}, 0,
                   "claims 60000 x 60000 pixels"}),
    [](const testing::TestParamInfo<DecodeCase> &row) { return std::string(row.param.name); });

// A missing file gives a decoder with no source and an invalid upright size, and decode logs the
// path it tried.
TEST(QJImageDecoder, AMissingFileHasNoSourceAndDecodesToNone)
{
    QJLogCapture log;
    const QJImageDecoder decoder = QJImageDecoder::forFile(QStringLiteral("/nonexistent/picture.png"));
    EXPECT_FALSE(decoder.hasSource());
    EXPECT_FALSE(decoder.uprightSize().isValid());
    EXPECT_FALSE(decoder.decode());
    EXPECT_TRUE(log.contains(QStringLiteral("no picture file at /nonexistent/picture.png")));
}

// For a JPEG, decode(drawn) decodes at a reduced scale whose pixels still cover the drawn size,
// while size keeps the full upright 32 x 64.
TEST(QJImageDecoder, ReducedJpegDecodesKeepTheFullUprightSize)
{
    const QByteArray jpeg = jpegQuadrants(6); // upright 32 x 64
    const QJImageDecoder decoder = QJImageDecoder::forData(jpeg);
    struct Case
    {
        QSizeF drawn;
        QSize pixels;
    };
    // Worked cases: an invalid drawn size decodes whole. 8.5 x 16 cannot be met by a quarter (8 x
    // 16), so it gets half (16 x 32). 1 x 1 gets an eighth, 32 / 8 = 4 by 64 / 8 = 8.
    for (const Case &test : {Case{{}, {32, 64}}, Case{{16, 32}, {16, 32}}, Case{{8, 16}, {8, 16}},
                             Case{{8.5, 16}, {16, 32}}, Case{{1, 1}, {4, 8}}}) {
        const std::optional<QJDecodedImage> decoded = decoder.decode(test.drawn);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size, QSize(32, 64));
        EXPECT_EQ(decoded->pixels.size(), test.pixels) << test.drawn.width();
        // Still upright: the stored top-left quarter is at the top right.
        EXPECT_TRUE(near(decoded->pixels.pixel(decoded->pixels.width() - 1, 0), topLeft, 60));
    }
    // Other formats decode whole whatever the drawn size.
    const std::optional<QJDecodedImage> png =
        QJImageDecoder::forData(encoded(quadrants(64, 32), "png")).decode(QSizeF(8, 4));
    // PNG ignores the drawn size.
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels.size(), QSize(64, 32));
}

// reductionFor picks the largest factor whose sides, rounded up, still cover the drawn size.
TEST(QJImageDecoder, ReductionRoundsSidesUpAsTheJpegDecoderDoes)
{
    struct Case
    {
        QSize upright;
        QSizeF drawn;
        int reduction;
    };
    // 4000 / 4 = 1000 x 750 covers 1000 x 750, but 1001 needs 2. 33 / 8 rounds up to 5, so 5 x 5
    // gets 8, while 6 needs 4 (33 / 4 rounds up to 9). A drawn width larger than the picture, or
    // an invalid size on either side, gives 1.
    for (const Case &test : {Case{{4000, 3000}, {800, 600}, 4}, Case{{4000, 3000}, {1000, 750}, 4},
                             Case{{4000, 3000}, {1001, 750}, 2}, Case{{4000, 3000}, {4000, 3000}, 1},
                             Case{{4000, 3000}, {5000, 1}, 1}, Case{{33, 33}, {5, 5}, 8}, Case{{33, 33}, {6, 5}, 4},
                             Case{{4000, 3000}, {}, 1}, Case{{}, {10, 10}, 1}})
        EXPECT_EQ(QJImageDecoder::reductionFor(test.upright, test.drawn), test.reduction)
            << test.upright.width() << " " << test.drawn.width();
}

// Past the allocation limit a picture becomes a thumbnail of at most 2048
// pixels a side, and that is then its size.
TEST(QJImageDecoder, TooLargeToDecodeWholeFallsBackToTheThumbnail)
{
    // 4096 x 512 at 4 bytes a pixel is 8,388,608 bytes, about 8 MB.
    QImage wide(4096, 512, QImage::Format_RGB32);
    wide.fill(topRight);
    const QByteArray jpeg = encoded(wide, "jpeg", 90);
    // The limit is process-wide, so it is restored before any ASSERT can end the test early and
    // leave it lowered for later tests.
    QImageReader::setAllocationLimit(4); // the whole picture needs 8 MB
    const std::optional<QJDecodedImage> decoded = QJImageDecoder::forData(jpeg).decode();
    QJImageDecoder::setUpAllocationLimit();
    ASSERT_TRUE(decoded);
    // A longest side of 2048 keeps the 8:1 ratio, giving 2048 x 256; that becomes the picture's
    // size as well as its pixel dimensions.
    EXPECT_EQ(decoded->size, QSize(2048, 256));
    EXPECT_EQ(decoded->pixels.size(), QSize(2048, 256));
    EXPECT_EQ(QImageReader::allocationLimit(), QJImageDecoder::allocationLimitMegabytes);
}

} // namespace
