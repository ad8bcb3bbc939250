/*
 * Checks the image layer's transformedBitmap. A table of cases applies scale, box, border,
 * rotation or shadow settings to a new layer, gives it a picture, and checks the bitmap's size,
 * its format and the colours at probe points. Other tests check the single line each failure logs,
 * and that rendering the bitmap leaves the live tree's background and shadow as they were. The
 * rest cover the framing layer's placement on whole pixels, pictures and patterns loaded from
 * files, and the drawn size a reduced decode must cover.
 */
#include "support/QJPictureFixtures.h"

#include "foundation/QJLog.h"
#include "nodes/image/QJImageEncoder.h"
#include "nodes/image/QJImageLayer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <functional>
#include <limits>

using namespace QJPictureFixtures;

namespace {

// Expected where the bitmap holds no picture, such as margins and rotated corners.
const QColor clear(0, 0, 0, 0);
const QColor magenta(255, 0, 255);
const QColor black(0, 0, 0);

// A picture of a full size whose pixels may be a reduced decode of it.
QJDecodedImage picture(QSize size, QSize pixels = QSize())
{
    // The pixels are quadrants at the reduced size when one is given, otherwise at the full size;
    // size is always the full size. The first row shows that geometry follows size: 400 x 300
    // pixels standing for 4000 x 3000 still render 2000 x 1500.
    return QJDecodedImage{quadrants(pixels.isValid() ? pixels.width() : size.width(),
                                    pixels.isValid() ? pixels.height() : size.height()),
                          size};
}

// A point in the bitmap and the colour expected there, within 6.
struct Probe
{
    QPoint at;
    QColor colour;
};

// image is optional so a row can render with no picture. settings runs before setImage.
struct RenderCase
{
    const char *name;
    std::optional<QJDecodedImage> image;
    std::function<void(QJImageLayer &)> settings;
    QSize bitmap;
    std::vector<Probe> probes;
};

void PrintTo(const RenderCase &row, std::ostream *out)
{
    *out << row.name;
}

class QJImageLayerRender : public testing::TestWithParam<RenderCase>
{
};

TEST_P(QJImageLayerRender, GivesTheSizeAndPixels)
{
    const RenderCase &test = GetParam();
    const auto layer = QJImageLayer::make();
    test.settings(*layer);
    layer->setImage(test.image);
    const std::optional<QJBitmap> bitmap = layer->transformedBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.size(), test.bitmap);
    EXPECT_EQ(bitmap->image.format(), QImage::Format_ARGB32_Premultiplied);
    for (const Probe &probe : test.probes) {
        // The pixel is read premultiplied; the failure message unpremultiplies it so it can be
        // read as a colour.
        const QRgb pixel = bitmap->image.pixel(probe.at);
        EXPECT_TRUE(near(pixel, probe.colour, 6))
            << "at " << probe.at.x() << "," << probe.at.y() << ": "
            << QColor::fromRgba(qUnpremultiply(pixel)).name(QColor::HexArgb).toStdString() << " expected "
            << probe.colour.name(QColor::HexArgb).toStdString();
    }
}

// Keeps the defaults. By the first row, these cap a 4000 x 3000 picture at 2000 wide.
const auto noSettings = [](QJImageLayer &) {};

// As the rows use these values, alpha is a percentage and below 1 there is no shadow. Blur adds
// twice itself to each side: 0.5 turns 100 into 102, and 5 into 120. An offset grows only its own
// side; a positive y puts the shadow above the picture. Blur and offsets of 0.4 add nothing.
std::function<void(QJImageLayer &)> shadow(float alpha, float blur, float x, float y)
{
    return [=](QJImageLayer &layer) {
        layer.setImageShadowAlpha(alpha);
        layer.setImageShadowBlur(blur);
        layer.setImageShadowOffsetX(x);
        layer.setImageShadowOffsetY(y);
    };
}

// As the rows use the mode numbers, 1 fills the box, 2 stretches to it, 3 places the picture at
// native size, and other numbers such as 7 size as a percentage inside the box.
std::function<void(QJImageLayer &)> box(int mode, float width, float height)
{
    return [=](QJImageLayer &layer) {
        layer.setImageScaleMode(mode);
        layer.setImageMaxWidth(width);
        layer.setImageMaxHeight(height);
    };
}

// Scale 150.4 rounds to 150%: 201 x 134 becomes 301.5 x 201, and the sides rounded down to even
// give 300 x 200. Scale 150.5 rounds to 151%, giving 302 x 151 and then 302 x 150. A 45-degree
// turn grows 100 x 100 to 141 x 141, about 100 times the square root of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, QJImageLayerRender,
    testing::Values(
        // Geometry uses the picture's full size; these pixels are a tenth of it.
        RenderCase{"percentCappedByTheDefaultMaxWidth", picture({4000, 3000}, {400, 300}), noSettings, {2000, 1500},
                   {{{10, 10}, topLeft}, {{1990, 10}, topRight}, {{10, 1490}, bottomLeft}, {{1990, 1490}, bottomRight}}},
        RenderCase{"scaleRoundedAndSidesRoundedDownToEven", picture({201, 134}),
                   [](QJImageLayer &l) { l.setImageScale(150.4f); }, {300, 200},
                   {{{5, 5}, topLeft}, {{295, 195}, bottomRight}}},
        RenderCase{"halfPercentRoundsAwayFromZero", picture({200, 100}),
                   [](QJImageLayer &l) { l.setImageScale(150.5f); }, {302, 150}, {}},
        RenderCase{"heightCapAfterWidthCap", picture({400, 300}),
                   [](QJImageLayer &l) {
                       // The width cap comes first, 400 x 300 to 300 x 225; the height cap then
                       // gives 200 x 150.
                       l.setImageMaxWidth(300);
                       l.setImageMaxHeightEnable(true);
                       l.setImageMaxHeight(150);
                   },
                   {200, 150}, {{{5, 5}, topLeft}, {{195, 145}, bottomRight}}},
        // In double precision the first would be 800 wide and the second 798.
        RenderCase{"singlePrecisionRoundsDown", picture({934, 100}, {93, 10}),
                   [](QJImageLayer &l) { l.setImageMaxWidth(800); }, {798, 84}, {}},
        RenderCase{"singlePrecisionRoundsUp", picture({913, 100}, {91, 10}),
                   [](QJImageLayer &l) { l.setImageMaxWidth(800); }, {800, 86}, {}},
        RenderCase{"fillShowsTheMiddle", picture({400, 100}), box(1, 200, 200), {200, 200},
                   {{{50, 50}, topLeft}, {{150, 50}, topRight}, {{50, 150}, bottomLeft}, {{150, 150}, bottomRight}}},
        RenderCase{"stretchIgnoresAspectAndSwitches", picture({400, 100}),
                   [](QJImageLayer &l) {
                       // The stretch box still sets the width of 300 after the max-width switch is
                       // turned off.
                       box(2, 300, 200)(l);
                       l.setImageMaxWidthEnable(false);
                   },
                   {300, 200},
                   {{{10, 10}, topLeft}, {{290, 10}, topRight}, {{10, 190}, bottomLeft}, {{290, 190}, bottomRight}}},
        RenderCase{"nativeInASmallerBoxCropsTheCentre", picture({400, 300}), box(3, 200, 100), {200, 100},
                   {{{10, 10}, topLeft}, {{190, 90}, bottomRight}}},
        RenderCase{"nativeInALargerBoxLeavesMargins", picture({100, 60}), box(3, 200, 100), {200, 100},
                   {{{10, 10}, clear}, {{60, 30}, topLeft}, {{140, 70}, bottomRight}, {{190, 90}, clear}}},
        RenderCase{"otherModesSizeAsPercentAndBoxAsTheRest", picture({100, 60}), box(7, 200, 100), {200, 100},
                   {{{10, 10}, clear}, {{60, 30}, topLeft}}},
        RenderCase{"borderOfOneAddsNothing", picture({400, 300}),
                   [](QJImageLayer &l) {
                       // A border of 1 covers the picture's outer pixels without growing the
                       // bitmap.
                       l.setImageBorderWidth(1);
                       l.setImageBorderColor(magenta);
                   },
                   {400, 300}, {{{0, 0}, magenta}, {{1, 1}, topLeft}}},
        RenderCase{"borderOfThreeAddsFour", picture({400, 300}),
                   [](QJImageLayer &l) {
                       // Each side grows by the width less one: 400 + 2 * (3 - 1) = 404. Pixels 0
                       // to 2 are border and pixel 3 is picture.
                       l.setImageBorderWidth(3);
                       l.setImageBorderColor(magenta);
                   },
                   {404, 304}, {{{0, 0}, magenta}, {{2, 2}, magenta}, {{3, 3}, topLeft}, {{403, 303}, magenta}}},
        RenderCase{"borderWithoutColourIsRoomOnly", picture({400, 300}),
                   [](QJImageLayer &l) {
                       // An invalid colour keeps the room for the border but draws nothing in it.
                       l.setImageBorderWidth(3);
                       l.setImageBorderColor(QColor());
                   },
                   {404, 304}, {{{0, 0}, clear}, {{3, 3}, topLeft}}},
        // Counter-clockwise: the top-left quarter ends at the bottom left.
        RenderCase{"rotationTurnsCounterClockwise", picture({400, 300}), [](QJImageLayer &l) { l.setImageRotation(90); },
                   {300, 400},
                   {{{10, 390}, topLeft}, {{10, 10}, topRight}, {{290, 10}, bottomRight}, {{290, 390}, bottomLeft}}},
        RenderCase{"negativeRotationTurnsClockwise", picture({400, 300}),
                   [](QJImageLayer &l) { l.setImageRotation(-90); }, {300, 400},
                   {{{290, 10}, topLeft}, {{10, 390}, bottomRight}}},
        RenderCase{"rotatedBoxGrowsAndCornersStayClear", picture({100, 100}),
                   [](QJImageLayer &l) { l.setImageRotation(45); }, {141, 141},
                   {{{3, 3}, clear}, {{70, 30}, topRight}, {{110, 70}, bottomRight}}},
        RenderCase{"shadowMargins", picture({400, 300}), shadow(50, 5, 0, 3), {420, 320}, {}},
        RenderCase{"shadowOpacityBelowOneIsNone", picture({400, 300}), shadow(0.5f, 5, 0, 3), {400, 300}, {}},
        RenderCase{"shadowOpacityOneCounts", picture({100, 100}), shadow(1, 5, 0, 0), {120, 120}, {}},
        RenderCase{"shadowWithoutBlurOrOffsetIsNone", picture({100, 100}), shadow(100, 0.4f, 0.4f, -0.4f),
                   {100, 100}, {}},
        RenderCase{"shadowHalfPixelBlurCounts", picture({100, 100}), shadow(100, 0.5f, 0, 0), {102, 102}, {}},
        RenderCase{"shadowRight", picture({100, 100}), shadow(100, 0, 10, 0), {110, 100},
                   {{{5, 25}, topLeft}, {{105, 25}, black}}},
        RenderCase{"shadowLeft", picture({100, 100}), shadow(100, 0, -10, 0), {110, 100},
                   {{{5, 25}, black}, {{15, 25}, topLeft}}},
        RenderCase{"shadowUp", picture({100, 100}), shadow(100, 0, 0, 10), {100, 110},
                   {{{25, 5}, black}, {{25, 15}, topLeft}}},
        RenderCase{"shadowDown", picture({100, 100}), shadow(100, 0, 0, -10), {100, 110},
                   {{{25, 105}, black}, {{25, 95}, bottomLeft}}},
        RenderCase{"shadowColourAndOpacity", picture({100, 100}),
                   [](QJImageLayer &l) {
                       // 50% of 255 gives the alpha of about 128 expected at the shadow pixel, in
                       // the colour set here.
                       shadow(50, 0, 10, 0)(l);
                       l.setImageShadowColor(QColor(0, 128, 0));
                   },
                   {110, 100}, {{{105, 25}, QColor(0, 128, 0, 128)}}},
        RenderCase{"noPictureFillsTheBox", std::nullopt, box(1, 2000, 2000), {2000, 2000},
                   {{{1000, 1000}, clear}}}),
    [](const testing::TestParamInfo<RenderCase> &row) { return std::string(row.param.name); });

// With no picture at the default percentage, the height is reported rather than the width. A
// zero-width box reports the width. A NaN side, a width just past 16384, 12000 x 12000 pixels and
// an infinite side all fail when the rendering context is created.
TEST(QJImageLayer, FailuresLogTheirLineAndGiveNone)
{
    struct Case
    {
        const char *name;
        std::function<void(QJImageLayer &)> settings;
        const char *line;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case &test : {
             Case{"no picture at percent", noSettings, "transformedBitmap: image height was zero."},
             Case{"zero-width box", box(2, 0, 50), "transformedBitmap: image width was zero."},
             Case{"box of no number", box(2, 50, nan),
                  "transformedBitmap: could not create a context to render an image layer."},
             Case{"too wide", box(2, 16385, 2),
                  "transformedBitmap: could not create a context to render an image layer."},
             Case{"too many pixels", box(2, 12000, 12000),
                  "transformedBitmap: could not create a context to render an image layer."},
             Case{"endless box", box(2, infinity, 10),
                  "transformedBitmap: could not create a context to render an image layer."},
         }) {
        // A new capture for each case, so each case sees only its own lines. Comparing the whole
        // list checks that exactly one line is logged.
        QJLogCapture log;
        const auto layer = QJImageLayer::make();
        test.settings(*layer);
        EXPECT_FALSE(layer->transformedBitmap()) << test.name;
        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(test.line)}) << test.name;
    }
}

// The bitmap leaves the editor's decorations out by not drawing them: the live
// tree keeps its check background and card shadow.
TEST(QJImageLayer, RenderingLeavesTheLiveTreeAlone)
{
    // A 100 x 60 picture at native size in a 200 x 100 box, so the bitmap has clear margins where
    // the live framing layer shows its check brush.
    const auto layer = QJImageLayer::make();
    layer->setImageScaleMode(3);
    layer->setImageMaxWidth(200);
    layer->setImageMaxHeight(100);
    layer->setImage(picture({100, 60}));
    const QBrush check = layer->framingLayer()->background();
    ASSERT_NE(check.style(), Qt::NoBrush) << "the check tile resource is missing";

    const std::optional<QJBitmap> bitmap = layer->transformedBitmap();
    ASSERT_TRUE(bitmap);
    // The margin comes out transparent, and the framing layer's brush, shadow opacity and radius
    // are unchanged afterwards.
    EXPECT_EQ(qAlpha(bitmap->image.pixel(5, 5)), 0);
    EXPECT_EQ(layer->framingLayer()->background(), check);
    EXPECT_FLOAT_EQ(layer->framingLayer()->shadowOpacity(), 0.25f);
    EXPECT_EQ(layer->framingLayer()->shadowRadius(), 10.0f);

    // Drawn with its decorations, the same tree shows the check pattern and
    // the grey around it.
    layer->setBounds(QRectF(0, 0, 300, 200));
    // refresh lays the tree out for the new bounds before drawing. As in the pattern test, the
    // painter starts at the image's bottom edge.
    layer->refresh();
    QImage screen(300, 200, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    {
        QPainter painter(&screen);
        painter.translate(0, screen.height());
        layer->renderInOwnSpace(painter, QJLayer::Decorations::Include);
    }
    // With the 200 x 100 box centred in 300 x 200 at 50..250 by 50..150, (2, 2) is outside it and
    // (60, 60) is inside the box but off the picture. The picture itself lies at 100..200 by
    // 70..130.
    EXPECT_TRUE(near(screen.pixel(2, 2), QColor::fromRgbF(0.66f, 0.66f, 0.66f), 2));
    const QColor framed = QColor::fromRgba(screen.pixel(60, 60));
    EXPECT_GE(framed.red(), 225);
    EXPECT_EQ(framed.red(), framed.blue());
    EXPECT_TRUE(near(screen.pixel(110, 80), topLeft, 6)) << "picture centred in the root";
    EXPECT_TRUE(near(screen.pixel(190, 120), bottomRight, 6));
}

// The framing layer's position is the centre of the box. An exact centre of 150.5 with a side of
// 100 would put the edges at 100.5 and 200.5, so it moves to 151 and the edges land on 101 and
// 201. When both root and side are odd, 150.5 already gives whole edges.
TEST(QJImageLayer, FramingLandsOnWholePixelsInTheRoot)
{
    struct Case
    {
        QSizeF root;
        int side;
        QPointF position;
    };
    // Moved by half a pixel in an axis where exactly one of the two sides is
    // an even whole number.
    for (const Case &test : {Case{{300, 200}, 100, {150, 100}}, Case{{301, 200}, 100, {151, 100}},
                             Case{{300, 201}, 100, {150, 101}}, Case{{301, 201}, 101, {150.5, 100.5}},
                             Case{{300, 200}, 101, {150.5, 100.5}}}) {
        const auto layer = QJImageLayer::make();
        layer->setImageScaleMode(2);
        layer->setImageMaxWidth(test.side);
        layer->setImageMaxHeight(test.side);
        layer->setBounds(QRectF(QPointF(), test.root));
        layer->refresh();
        EXPECT_EQ(layer->framingLayer()->position(), test.position) << test.root.width() << "x" << test.root.height();
    }
}

TEST(QJImageLayer, APictureComesFromAFileAndAnUnreadableFileKeepsIt)
{
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(QJImageEncoder::writePNG(quadrants(40, 20), good));
    const QString bad = folder.filePath(QStringLiteral("bad.png"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    // An unreadable file, and then an empty URL, both keep the picture loaded from the good file.
    const auto layer = QJImageLayer::make();
    layer->setFileURL(QUrl::fromLocalFile(good));
    layer->setFileURL(QUrl::fromLocalFile(bad));
    layer->setFileURL(QUrl());
    std::optional<QJBitmap> bitmap = layer->transformedBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.size(), QSize(40, 20));

    // Without a picture the layer keeps its last size.
    layer->setImage(std::nullopt);
    // Without a picture, a new scale does not change the last size.
    layer->setImageScale(50);
    bitmap = layer->transformedBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.size(), QSize(40, 20));
}

TEST(QJPatternLayer, APatternComesFromAPictureOrAFileAndIsClearedByNone)
{
    QTemporaryDir folder;
    const QString tile = folder.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(QJImageEncoder::writePNG(quadrants(4, 4), tile));

    QJPatternLayer layer;
    // A file URL loads the picture as a texture brush; a missing file clears both the image and
    // the brush.
    layer.setBackgroundPattern(QUrl::fromLocalFile(tile));
    EXPECT_EQ(layer.backgroundPatternImage(), quadrants(4, 4));
    EXPECT_EQ(layer.backgroundPattern().style(), Qt::TexturePattern);
    layer.setBackgroundPattern(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(layer.backgroundPatternImage().isNull());
    EXPECT_EQ(layer.backgroundPattern().style(), Qt::NoBrush);

    // Tiled from the layer's origin at the picture's own size.
    layer.setBackgroundPattern(quadrants(4, 4));
    // An 8 x 8 layer tiled with a 4 x 4 picture, so (4, 0) repeats the tile's top-left quarter.
    layer.setBounds(QRectF(0, 0, 8, 8));
    QImage painted(8, 8, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        painter.translate(0, 8);
        layer.renderInOwnSpace(painter, QJLayer::Decorations::Exclude);
    }
    EXPECT_TRUE(near(painted.pixel(0, 0), topLeft, 0));
    EXPECT_TRUE(near(painted.pixel(4, 0), topLeft, 0));
    EXPECT_TRUE(near(painted.pixel(7, 7), bottomRight, 0));
    layer.setBackgroundPattern(QImage());
    EXPECT_EQ(layer.backgroundPattern().style(), Qt::NoBrush);
}

// Fill mode scales 400 x 100 to cover the 200 x 200 box by its height, 200 / 100 = 2, giving 800 x
// 200. Stretch gives the box itself. Mode 0 with a width cap of 800 brings 4000 x 3000 down to 800
// x 600.
TEST(QJImageLayer, DrawnSizeCoversTheRectangleAReducedDecodeMustFill)
{
    const auto layer = QJImageLayer::make();
    layer->setImageScaleMode(1);
    layer->setImageMaxWidth(200);
    layer->setImageMaxHeight(200);
    EXPECT_EQ(layer->imageRectSize(QSizeF(400, 100)), QSizeF(800, 200));
    EXPECT_EQ(layer->pictureDrawnSize(QSizeF(400, 100)), QSizeF(800, 200));
    layer->setImageScaleMode(2);
    EXPECT_EQ(layer->pictureDrawnSize(QSizeF(400, 100)), QSizeF(200, 200));
    layer->setImageScaleMode(0);
    layer->setImageMaxWidth(800);
    EXPECT_EQ(layer->pictureDrawnSize(QSizeF(4000, 3000)), QSizeF(800, 600));
}

} // namespace
