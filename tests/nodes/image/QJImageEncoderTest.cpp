/*
 * Checks that the encoder's PNG and JPEG writers give files that QImageReader recognises and the
 * decoder reads back. It also checks that JPEG quality is clamped, that a failed write leaves
 * nothing behind, and that the in-memory fast PNG keeps every pixel and is smaller than the raw
 * pixel data.
 */
#include "support/QJPictureFixtures.h"

#include "foundation/QJLog.h"
#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJImageEncoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

using namespace QJPictureFixtures;

namespace {

// Gives an empty array when the file cannot be opened, so a file that is missing compares as
// empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(QJImageEncoder, WritesPngAndJpegThatReadBack)
{
    QTemporaryDir folder;
    const QImage image = quadrants(32, 16);
    const QString png = folder.filePath(QStringLiteral("a.png"));
    const QString jpeg = folder.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(QJImageEncoder::writePNG(image, png));
    ASSERT_TRUE(QJImageEncoder::writeJPEG(image, jpeg, 90));
    EXPECT_EQ(QImageReader(png).format(), "png");
    EXPECT_EQ(QImageReader(jpeg).format(), "jpeg");
    // PNG is lossless, so the decoded pixels must equal the image exactly; the JPEG corner only
    // has to be within 20.
    EXPECT_EQ(QJImageDecoder::forFile(png).decode()->pixels, image);
    EXPECT_TRUE(near(QJImageDecoder::forFile(jpeg).decode()->pixels.pixel(2, 2), topLeft, 20));
}

TEST(QJImageEncoder, JpegQualityIsHeldToZeroToHundred)
{
    QTemporaryDir folder;
    const QImage image = quadrants(64, 64);
    const auto written = [&](int quality) {
        const QString path = folder.filePath(QStringLiteral("q%1.jpg").arg(quality));
        EXPECT_TRUE(QJImageEncoder::writeJPEG(image, path, quality));
        return contents(path);
    };
    // Qualities out of range are held to the ends: 500 writes the same bytes as 100, and -5 the
    // same as 0. Because 0 and 100 differ, these comparisons would fail if quality were ignored.
    EXPECT_EQ(written(500), written(100));
    EXPECT_EQ(written(-5), written(0));
    EXPECT_NE(written(0), written(100));
}

// A failed write leaves no file, and an earlier file at the path as it was.
TEST(QJImageEncoder, AFailureLeavesNoFile)
{
    QTemporaryDir folder;
    QJLogCapture log;
    const QString missingFolder = folder.filePath(QStringLiteral("missing/a.png"));
    EXPECT_FALSE(QJImageEncoder::writePNG(quadrants(4, 4), missingFolder));
    EXPECT_FALSE(QFile::exists(missingFolder));
    EXPECT_TRUE(log.contains(QStringLiteral("could not write png to ") + missingFolder));

    const QString earlier = folder.filePath(QStringLiteral("earlier.jpg"));
    ASSERT_TRUE(QJImageEncoder::writeJPEG(quadrants(4, 4), earlier, 70));
    const QByteArray before = contents(earlier);
    // Writing a null image fails. The earlier file keeps its bytes, and the folder still holds
    // only that one file.
    EXPECT_FALSE(QJImageEncoder::writeJPEG(QImage(), earlier, 70));
    EXPECT_EQ(contents(earlier), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.jpg")});
}

TEST(QJImageEncoder, FastPngRoundTripsAndCompresses)
{
    QImage image = quadrants(256, 256);
    // One fully transparent pixel checks that alpha survives the round trip.
    image.setPixel(3, 3, qRgba(0, 0, 0, 0));
    const QByteArray bytes = QJImageEncoder::fastPNG(image);
    ASSERT_TRUE(bytes.startsWith("\x89PNG"));
    // 256 * 256 bytes is a quarter of the raw 32-bit pixel data.
    EXPECT_LT(bytes.size(), 256 * 256); // compressed, not stored
    const std::optional<QJDecodedImage> decoded = QJImageDecoder::forData(bytes).decode();
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, image);
}

} // namespace
