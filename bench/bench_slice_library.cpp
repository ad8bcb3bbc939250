/*
 * Times a full scan of a generated library of 1,000 block bundles against a 300 ms budget.
 * GeneratedLibrary writes every bundle into a temporary folder on the first call to library().
 * main first points the data and resource folders at a private temporary home, then registers the
 * generated folder with LibController. It then runs BM_ScanLibrary and seven further scans whose
 * median is reported. Each scan reloads slices and clears filtered paths before building a fresh
 * QJSlicesController, so no scan reuses the previous one's list.
 */
#include "QJBudget.h"

#include "foundation/QJPropertyList.h"
#include "kit/QJSlice.h"
#include "kit/library/QJSlicesController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace {

constexpr int bundleCount = 1000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so the nested bundle paths can be written in one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A library of generated bundles shaped like real ones: a definition with a
// dozen properties and templates, template files, and icons named three ways
// (an "icon", a "libraryImageFile", none).
class GeneratedLibrary
{
public:
    GeneratedLibrary()
    {
        // Bundle i is "Block i.cairn", with identifier "org.example.generated.i" and a group that
        // cycles through nine values by i % 9.
        for (int i = 0; i < bundleCount; ++i) {
            const QString bundle = m_folder.path() + QStringLiteral("/Block %1.cairn").arg(i);
            QVariantList properties;
            for (int p = 0; p < 12; ++p)
                properties << QVariantMap{{"id", QStringLiteral("p%1").arg(p)}, {"title", QStringLiteral("Setting %1").arg(p)},
                                          {"type", p % 2 ? "slider" : "input"}, {"default", p}, {"group", "10###Main"}};
            QVariantMap info{{"CFBundleIdentifier", QStringLiteral("org.example.generated.%1").arg(i)},
                             {"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "100"},
                             {"title", QStringLiteral("Block %1").arg(i)}, {"group", QStringLiteral("%1###Group").arg(i % 9)},
                             {"minAPIVersion", i % 8}, {"customItems", properties},
                             {"templates", QVariantList{QVariantMap{{"type", "html"}, {"fileName", "block.html"}},
                                                        QVariantMap{{"type", "css"}, {"fileName", "block.css"}},
                                                        QVariantMap{{"type", "html"}, {"scope", "page"}, {"fileName", "page.html"}}}}};
            // Icons cycle by i % 3: i = 0 names "icon", i = 1 names "libraryImageFile", and i = 2
            // names neither. Both image files are written for every bundle, so only the definition
            // decides which one is used.
            if (i % 3 == 0)
                info.insert(QStringLiteral("icon"), QStringLiteral("icon"));
            else if (i % 3 == 1)
                info.insert(QStringLiteral("libraryImageFile"), QStringLiteral("library.png"));
            // Odd indexes are written in binary and even ones in XML, so a scan exercises both
            // readers about equally.
            const auto format = i % 2 ? QJPropertyList::Format::Binary : QJPropertyList::Format::Xml;
            writeFile(bundle + QLatin1String("/Contents/Info.plist"), QJPropertyList::write(info, format));
            const QString resources = bundle + QLatin1String("/Contents/Resources/");
            // The block template is one line repeated 20 times.
            writeFile(resources + QLatin1String("block.html"), QByteArray("<div id=\"%id%\">%id=p0%</div>\n").repeated(20));
            writeFile(resources + QLatin1String("block.css"), "#%id% { color: red; }\n");
            writeFile(resources + QLatin1String("page.html"), "<meta name=\"generated\" />\n");
            writeFile(resources + QLatin1String("icon@58.png"), "png");
            writeFile(resources + QLatin1String("library.png"), "png");
            m_paths << bundle;
        }
    }

    const QStringList &paths() const { return m_paths; }

private:
    // The temporary folder's lifetime bounds the bundles; the static instance in library() keeps
    // it until exit.
    QTemporaryDir m_folder;
    QStringList m_paths;
};

const GeneratedLibrary &library()
{
    static const GeneratedLibrary instance;
    return instance;
}

// What the library does from scratch: find the bundles below its folders,
// read each definition to fill the blocks list (its icon path too, as the
// preload does), and group the list for display.
void scanLibrary()
{
    // Cached slices and filtered paths are dropped before the list is built, so each scan starts
    // from nothing rather than from the previous one's results.
    QJSlice::reload();
    LibController::clearFilteredPaths();
    QJSlicesController list;
    list.update();
    // The 58-pixel icon path is asked for each item, as the preload does.
    for (const auto &item : list.arrangedObjects())
        benchmark::DoNotOptimize(item->imagePath58());
    benchmark::DoNotOptimize(list.flexGroups().size());
}

void BM_ScanLibrary(benchmark::State &state)
{
    library();
    for (auto _ : state)
        scanLibrary();
    // Items are counted as iterations times 1,000, so the table shows a per-bundle rate.
    state.SetItemsProcessed(state.iterations() * bundleCount);
}
BENCHMARK(BM_ScanLibrary)->Unit(benchmark::kMillisecond);

double medianScanMilliseconds()
{
    std::vector<double> samples;
    // Seven samples, an odd count, so one sample sits in the middle.
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        scanLibrary();
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return QJMedian(samples);
}

} // namespace

int main(int argc, char **argv)
{
    // The library's own folders are private ones, so that only the generated
    // bundles are scanned and the real home folder is never touched.
    QTemporaryDir home;
    // Both variables are set before QCoreApplication is constructed, so the application sees the
    // private folders from the start.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("CAIRNS_RESOURCES", QFile::encodeName(home.path() + QStringLiteral("/resources")));
    QCoreApplication app(argc, argv);
    // Every Qt message is discarded, so library logging does not mix into the benchmark table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The first bundle's parent is the generated folder holding all bundles. Calling library()
    // here also writes them all before any timing.
    LibController::addItemsInFolder(QFileInfo(library().paths().first()).path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QJReportBudget("scan a library of 1,000 block bundles", medianScanMilliseconds(), 300);
    return 0;
}
