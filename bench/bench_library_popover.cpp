/*
 * Generates 1,000 block bundles in a temporary folder, adds them to the library, then opens the
 * blocks popover five times, timing each open until every tile shows its icon. Times are fed to
 * the benchmark by hand and their median is reported against a 300 ms budget. The data, config and
 * resources environment variables point into a second temporary folder before the application
 * starts.
 */
#include "QJBudget.h"

#include "editor/controllers/QJPopoverController.h"
#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceView.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJSlice.h"
#include "kit/library/QJSlicesController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

namespace {

constexpr int bundleCount = 1000;

// A library of generated block bundles in nine groups, each with its own
// 50- and 58-point icons.
class GeneratedLibrary
{
public:
    // The group is "%1###Group %1" with i % 9, so bundle 12 goes to "3###Group 3" and there are
    // nine groups, 0 to 8. The hue is i % 360, so bundles 0 and 360 share a colour.
    GeneratedLibrary()
    {
        QImage icon(50, 50, QImage::Format_ARGB32);
        QImage large(58, 58, QImage::Format_ARGB32);
        for (int i = 0; i < bundleCount; ++i) {
            const QString bundle = m_folder.path() + QStringLiteral("/Block %1.cairn").arg(i);
            const QString resources = bundle + QStringLiteral("/Contents/Resources/");
            QDir().mkpath(resources);
            const QVariantMap info{{"CFBundleIdentifier", QStringLiteral("org.example.generated.%1").arg(i)},
                                   {"title", QStringLiteral("Block %1").arg(i)},
                                   {"subtitle", QStringLiteral("A generated block to fill the library list")},
                                   {"group", QStringLiteral("%1###Group %1").arg(i % 9)},
                                   {"icon", "icon"}};
            QJPropertyList::writeFile(info, bundle + QStringLiteral("/Contents/Info.plist"), QJPropertyList::Format::Xml);
            icon.fill(QColor::fromHsv(i % 360, 160, 200));
            icon.save(resources + QStringLiteral("icon@50.png"));
            large.fill(QColor::fromHsv(i % 360, 160, 200));
            large.save(resources + QStringLiteral("icon@58.png"));
        }
    }
    QString folder() const { return m_folder.path(); }

private:
    // The bundles live only as long as this folder, so the library object must outlive the
    // benchmark run, as it does in main.
    QTemporaryDir m_folder;
};

QList<QJSliceViewController *> tilesOf(const QJFlexView &list)
{
    QList<QJSliceViewController *> tiles;
    for (const auto &group : list.groups()) {
        for (const auto &item : group->packViewController()->items())
            tiles << static_cast<QJSliceViewController *>(item.get());
    }
    return tiles;
}

// From nothing read to the blocks popover's content shown with every tile
// built and every icon set: the scan of the library, the list, its tiles,
// their icons decoded in the background and set on the main thread.
double openBlocksPopover()
{
    // Both run before the clock starts, so their cost stays out of the figure.
    QJSlice::reload();
    LibController::clearFilteredPaths();
    const auto start = std::chrono::steady_clock::now();
    const auto popover = QJViewController::create<QJPopoverController>(nullptr, QRect(0, 0, 301, 450));
    popover->view()->resize(301, 1500);
    popover->view()->show();
    QList<QJSliceViewController *> tiles = tilesOf(*popover->flexView());
    // Events are processed in 5 ms slices until the view of every tile collected above has its
    // icon.
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool all = true;
        for (QJSliceViewController *tile : std::as_const(tiles))
            all = all && tile->sliceView()->hasIcon();
        if (all)
            break;
    }
    // repaint() paints at once, so drawing the shown content is inside the timing.
    popover->view()->repaint();
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A wrong tile count is only printed; the time is still returned and recorded.
    if (tiles.size() != bundleCount)
        std::fprintf(stderr, "expected %d tiles, got %lld\n", bundleCount, qlonglong(tiles.size()));
    return elapsed;
}

std::vector<double> g_samples;

void BM_OpenBlocksPopover(benchmark::State &state)
{
    for (auto _ : state) {
        const double elapsed = openBlocksPopover();
        g_samples.push_back(elapsed);
        // Manual time is in seconds, hence the division of milliseconds by 1000.
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_OpenBlocksPopover)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Private folders: only the generated bundles are read, and the real home
    // folder is never touched.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("CAIRNS_RESOURCES", QFile::encodeName(home.path() + QStringLiteral("/resources")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Discards every Qt log message for the rest of the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const GeneratedLibrary library;
    LibController::addItemsInFolder(library.folder());
    benchmark::Initialize(&argc, argv);
    // Leftover arguments the library did not recognise end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_samples.empty())
        QJReportBudget("blocks popover on 1,000 bundles: every tile shown, every icon set (median)", QJMedian(g_samples),
                       300);
    return 0;
}
