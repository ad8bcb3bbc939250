/*
 * Times a gallery page built from five generated photos, each stored under ten names, in three
 * phases run one after another on one page. First the preview pictures of 25 image elements and 25
 * thumbnail blocks are rendered and their bodies encoded. Then, with the page's mode switched to
 * "publish", their published forms are made. Last, one element's rotation is changed and
 * re-rendered fifteen times. Each phase's time and the process's peak resident size are printed
 * beside their budgets.
 */
#include "QJBudget.h"

#include "nodes/QJCairnsImageSaving.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJPreviewImageAddress.h"
#include "nodes/QJTopNode.h"
#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJImageEncoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

// A gallery page of 50 twelve-megapixel photos: 25 image elements in 200 x 200
// fill boxes and 25 blocks whose image property has a 200 x 200
// "imageTransform" thumbnail. From cold caches: the preview's pictures (each
// rendered and encoded as the preview scheme serves it), then publishing their
// files, then one setting change re-rendering its element. The photos are made
// at start and never stored.
namespace {

// Used for both the images and the blocks, so the page holds twice this many photos, each under
// its own name.
constexpr int photoCount = 25;
constexpr double previewBudgetMilliseconds = 2000;
constexpr double publishBudgetMilliseconds = 1000;
constexpr double settingBudgetMilliseconds = 16;
constexpr double memoryBudgetMegabytes = 300;

// The page's document store: a folder of photos, found by name.
class PhotoStore : public QJCairnsImageSaving
{
public:
    // The adding methods do nothing. Only lookup by name is used: urlForUrl keeps just the file
    // name, so a block's URL "photo-1-6.jpg" resolves to that file in the folder.
    QString addImage(const QUrl &) override { return QString(); }
    void addImage(const QUrl &, const QString &) override {}
    QUrl addCustomImage(const QUrl &) override { return QUrl(); }
    QUrl urlForUrl(const QUrl &url) override { return urlForFilename(url.fileName()); }
    QUrl urlForFilename(const QString &name) override { return QUrl::fromLocalFile(folder.filePath(name)); }
    std::shared_ptr<QJSandwich> qjSandwich() override { return nullptr; }

    QTemporaryDir folder;
};

class GalleryPage : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("gallery"); }
    // The mode is read back through the export parameters, so main can switch the page between
    // preview and publish without rebuilding it.
    std::optional<QVariantMap> exportParams() const override { return QVariantMap{{"mode", mode}}; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return nullptr; }
    bool hasDocument() const override { return false; }
    // Published files are written here, and main counts them after the publishing phase.
    QString tempFilesDirectory() const override { return temp.path(); }

    QString mode = QStringLiteral("preview");
    QTemporaryDir temp;
};

// Gradients under coloured noise, so that each JPEG costs what a photograph does.
QImage photo(int seed)
{
    // 4000 x 3000 is twelve megapixels.
    QImage picture(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor(40 + seed * 20, 90, 160));
    sky.setColorAt(1, QColor(60, 110, 50 + seed * 20));
    painter.fillRect(picture.rect(), sky);
    painter.end();
    QRandomGenerator random(seed);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // bounded(48) gives 0 to 47, so the noise runs from -24 to 23. Red takes it, green its
            // negative and blue half of it, each clamped to 0..255.
            const int noise = int(random.bounded(48)) - 24;
            line[x] = qRgb(qBound(0, qRed(line[x]) + noise, 255), qBound(0, qGreen(line[x]) - noise, 255),
                           qBound(0, qBlue(line[x]) + noise / 2, 255));
        }
    }
    return picture;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives the megabytes printed below.
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QJPinToOneCore();
    QCoreApplication app(argc, argv);
    QJImageDecoder::setUpAllocationLimit();

    auto store = std::make_shared<PhotoStore>();
    auto page = std::make_shared<GalleryPage>();
    // Five distinct photos, each stored under ten names.
    for (int seed = 0; seed < 5; ++seed) {
        const QString first = store->folder.filePath(QStringLiteral("photo-%1-0.jpg").arg(seed));
        if (!QJImageEncoder::writeJPEG(photo(seed), first, 85))
            std::abort();
        for (int copy = 1; copy < 10; ++copy)
            QFile::copy(first, store->folder.filePath(QStringLiteral("photo-%1-%2.jpg").arg(seed).arg(copy)));
    }
    // The index maps to seed index % 5 and copy index / 5, so index 37 gives photo-2-7.jpg. Images
    // take indexes 0..24 (copies 0..4) and blocks take 25..49 (copies 5..9), so each of the 50
    // elements names a different file.
    const auto photoName = [](int index) { return QStringLiteral("photo-%1-%2.jpg").arg(index % 5).arg(index / 5); };

    auto root = QJNode::make<QJTopNode>();
    root->setSandwichController(store);
    QList<std::shared_ptr<QJNodeImage>> images;
    QList<std::shared_ptr<QJNode>> blocks;
    // A 200 x 200 transform read from the block's "photo" key, which names the source image.
    const QVariantMap thumb = {{"id", QStringLiteral("thumb")}, {"imageID", QStringLiteral("photo")},
                               {"imageScaleMode", 1},           {"imageMaxWidth", 200},
                               {"imageMaxHeight", 200},         {"imageMaxWidthEnable", true},
                               {"imageMaxHeightEnable", true}};
    for (int i = 0; i < photoCount; ++i) {
        auto image = QJNode::make<QJNodeImage>();
        image->setImageName(photoName(i));
        image->setImageScaleMode(1);
        image->setImageMaxWidth(200);
        image->setImageMaxHeight(200);
        root->addNode(image);
        images << image;
        auto block = QJNode::make();
        block->setCustom({{"photo", QUrl(photoName(photoCount + i))}, {"thumb", thumb}});
        block->setCustomItems({thumb});
        root->addNode(block);
        blocks << block;
    }
    root->setPlugin(page);

    // Nothing has been rendered before this point, so this loop pays every decode, scale and
    // encode the preview needs.
    auto start = std::chrono::steady_clock::now();
    qint64 bodyBytes = 0;
    for (const auto &image : images) {
        // The preview is built before transformedBitmap is read.
        image->innerPreview();
        bodyBytes += QJPreviewImageAddress::body(*image->transformedBitmap()).size();
    }
    for (const auto &block : blocks)
        bodyBytes += QJPreviewImageAddress::body(*block->bitmapForKey(QStringLiteral("thumb"))).size();
    const double preview = millisecondsSince(start);

    // The publish phase follows the preview on the same objects, so it may reuse what the preview
    // left. An empty result aborts the run rather than being timed.
    page->mode = QStringLiteral("publish");
    start = std::chrono::steady_clock::now();
    for (const auto &image : images) {
        if (image->innerHTML().isEmpty())
            std::abort();
    }
    for (const auto &block : blocks) {
        if (block->publishedImageSrcForKey(QStringLiteral("thumb"), QString()).isNull())
            std::abort();
    }
    const double publish = millisecondsSince(start);
    page->mode = QStringLiteral("preview");

    std::vector<double> changes;
    // Each step sets a different rotation, 1 to 15, so every step has a new value to render. The
    // median of the fifteen times is reported.
    for (int step = 1; step <= 15; ++step) {
        start = std::chrono::steady_clock::now();
        images.first()->setValueForKeyPath(step, QStringLiteral("imageRotation"));
        images.first()->innerPreview();
        QJPreviewImageAddress::body(*images.first()->transformedBitmap());
        changes.push_back(millisecondsSince(start));
    }

    std::printf("preview bodies: %lld bytes; published files: %lld\n", bodyBytes,
                qint64(QDir(page->temp.path()).entryList(QDir::Files).size()));
    QJReportBudget("gallery of 50 photos: preview from cold caches", preview, previewBudgetMilliseconds);
    QJReportBudget("gallery of 50 photos: publishing after the preview", publish, publishBudgetMilliseconds);
    QJReportBudget("gallery: one setting change re-rendering its element", QJMedian(changes),
                   settingBudgetMilliseconds);
    std::printf("%-60s %10.1f MB   budget %8.1f MB   %s\n", "gallery: peak resident memory", peakMegabytes(),
                memoryBudgetMegabytes, peakMegabytes() <= memoryBudgetMegabytes ? "ok" : "OVER BUDGET");
    return 0;
}
