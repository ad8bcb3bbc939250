#include "QJBudget.h"

#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJImageEncoder.h"
#include "nodes/image/QJImageLayer.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// One 12-megapixel photo through the image element's path: decoded once (the
// element keeps the decode), then rendered with rotation 10, border 4 and a
// shadow (opacity 50, blur 8, offset (4, -4)) into the element's 800 x 800 box,
// and at full size. The photo is made at start and never stored.
namespace {

constexpr double boxedBudgetMilliseconds = 25;
constexpr double fullSizeBudgetMilliseconds = 500;
constexpr QSize photoSize(4000, 3000);

// A run that cannot measure what a user's photo goes through says why in one
// line and fails, rather than printing figures of something else.
[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "bench_image_render: %s\n", qPrintable(why));
    std::exit(1);
}

const QString &photoPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        // Gradients under coloured noise, so the JPEG is as costly to decode
        // as a photograph.
        QImage photo(photoSize, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient sky(QPointF(), QPointF(photoSize.width(), photoSize.height()));
        sky.setColorAt(0, QColor(40, 90, 160));
        sky.setColorAt(0.6, QColor(220, 200, 150));
        sky.setColorAt(1, QColor(60, 110, 50));
        painter.fillRect(photo.rect(), sky);
        painter.end();
        QRandomGenerator random(12);
        for (int y = 0; y < photo.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int noise = int(random.bounded(48)) - 24;
                line[x] = qRgb(qBound(0, qRed(line[x]) + noise, 255), qBound(0, qGreen(line[x]) - noise, 255),
                               qBound(0, qBlue(line[x]) + noise / 2, 255));
            }
        }
        const QString file = folder.filePath(QStringLiteral("photo.jpg"));
        if (!folder.isValid() || !QJImageEncoder::writeJPEG(photo, file, 85))
            fail(QStringLiteral("could not write the photo to %1").arg(file));
        return file;
    }();
    return path;
}

void applyPhotoSettings(QJImageLayer &layer)
{
    layer.setImageRotation(10);
    layer.setImageBorderWidth(4);
    layer.setImageShadowAlpha(50);
    layer.setImageShadowBlur(8);
    layer.setImageShadowOffsetX(4);
    layer.setImageShadowOffsetY(-4);
}

// The image element's box: 800 x 800, both limits on.
std::shared_ptr<QJImageLayer> boxedLayer()
{
    const auto layer = QJImageLayer::make();
    layer->setImageMaxWidth(800);
    layer->setImageMaxHeight(800);
    layer->setImageMaxHeightEnable(true);
    applyPhotoSettings(*layer);
    return layer;
}

std::shared_ptr<QJImageLayer> fullSizeLayer()
{
    const auto layer = QJImageLayer::make();
    layer->setImageMaxWidthEnable(false);
    layer->setImageMaxHeightEnable(false);
    applyPhotoSettings(*layer);
    return layer;
}

// The decode the box needs: the element asks for pixels that cover what it
// draws, a quarter-size JPEG decode here.
QJDecodedImage boxedDecode()
{
    const QJImageDecoder decoder = QJImageDecoder::forFile(photoPath());
    const std::optional<QJDecodedImage> decoded =
        decoder.decode(boxedLayer()->pictureDrawnSize(QSizeF(decoder.uprightSize())));
    if (!decoded)
        fail(QStringLiteral("the photo does not decode for the box"));
    return *decoded;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures
{
    std::vector<double> fullDecode, boxedDecode, boxed, fullSize, fastPNG;
} g_figures;

void BM_DecodeFull(benchmark::State &state)
{
    const QJImageDecoder decoder = QJImageDecoder::forFile(photoPath());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decoder.decode());
        g_figures.fullDecode.push_back(millisecondsSince(start));
    }
}
BENCHMARK(BM_DecodeFull)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeForTheBox(benchmark::State &state)
{
    photoPath();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QJDecodedImage decoded = boxedDecode();
        g_figures.boxedDecode.push_back(millisecondsSince(start));
        state.counters["pixelsWide"] = decoded.pixels.width();
    }
}
BENCHMARK(BM_DecodeForTheBox)->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh layer each time, as the element makes one for every render.
void renderEach(benchmark::State &state, std::shared_ptr<QJImageLayer> (*makeLayer)(),
                const QJDecodedImage &decoded, std::vector<double> &samples)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto layer = makeLayer();
        layer->setImage(decoded);
        const std::optional<QJBitmap> bitmap = layer->transformedBitmap();
        samples.push_back(millisecondsSince(start));
        if (!bitmap)
            fail(QStringLiteral("the photo renders no bitmap"));
        state.counters["width"] = bitmap->image.width();
        state.counters["height"] = bitmap->image.height();
    }
}

void BM_RenderIntoTheBox(benchmark::State &state)
{
    renderEach(state, boxedLayer, boxedDecode(), g_figures.boxed);
}
BENCHMARK(BM_RenderIntoTheBox)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RenderFullSize(benchmark::State &state)
{
    const std::optional<QJDecodedImage> decoded = QJImageDecoder::forFile(photoPath()).decode();
    if (!decoded)
        fail(QStringLiteral("the photo does not decode"));
    renderEach(state, fullSizeLayer, *decoded, g_figures.fullSize);
}
BENCHMARK(BM_RenderFullSize)->Unit(benchmark::kMillisecond)->Iterations(5);

// The preview body of the boxed render.
void BM_FastPNG(benchmark::State &state)
{
    const auto layer = boxedLayer();
    layer->setImage(boxedDecode());
    const QImage bitmap = layer->transformedBitmap()->image;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray png = QJImageEncoder::fastPNG(bitmap);
        g_figures.fastPNG.push_back(millisecondsSince(start));
        state.counters["bytes"] = double(png.size());
    }
}
BENCHMARK(BM_FastPNG)->Unit(benchmark::kMillisecond)->Iterations(10);

// The set-up a user's photo meets: Qt's JPEG plug-in, a 12-MP JPEG, and the
// box's decode reduced to a quarter by the decoder itself.
void checkSetUp()
{
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        fail(QStringLiteral("Qt has no JPEG image plug-in here (imageformats/libqjpeg), so no photo decodes"));
    QImageReader reader(photoPath());
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg" || reader.size() != photoSize) {
        fail(QStringLiteral("the photo is no 12-MP JPEG (format \"%1\", %2 x %3 pixels)")
                 .arg(QString::fromLatin1(reader.format()))
                 .arg(reader.size().width())
                 .arg(reader.size().height()));
    }
    const int boxedWidth = boxedDecode().pixels.width();
    if (boxedWidth != photoSize.width() / 4)
        fail(QStringLiteral("the box's decode is %1 pixels wide, not the quarter-size JPEG decode").arg(boxedWidth));
}

void report(const char *what, const std::vector<double> &samples)
{
    if (!samples.empty())
        std::printf("%-60s %10.3f ms\n", what, QJMedian(samples));
}

} // namespace

int main(int argc, char **argv)
{
    QJPinToOneCore();

    QCoreApplication app(argc, argv);
    QJImageDecoder::setUpAllocationLimit();
    checkSetUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report("12-MP JPEG: full decode", g_figures.fullDecode);
    report("12-MP JPEG: decode for the 800 x 800 box", g_figures.boxedDecode);
    report("fast PNG of the boxed render", g_figures.fastPNG);
    if (!g_figures.boxed.empty())
        QJReportBudget("12-MP photo from its decode into the 800 x 800 box", QJMedian(g_figures.boxed),
                       boxedBudgetMilliseconds);
    if (!g_figures.fullSize.empty())
        QJReportBudget("12-MP photo at full size", QJMedian(g_figures.fullSize), fullSizeBudgetMilliseconds);
    return 0;
}
