#include "QJBenchResources.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJPropertiesController.h"
#include "foundation/QJManualScheduler.h"
#include "nodes/QJNode.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

// The inspector rebuilding its rows for a block of 30 properties of every row
// type, as it does each time the selection changes: the properties made and
// grouped, each row's form loaded and bound, the block's own rows after the
// built-in ones every block has (read from the framework's resources). No
// budget: the figure is printed.
namespace {

double g_rebuildMs = 0;
int g_rows = 0;

void BM_InspectorRebuild(benchmark::State &state)
{
    QJManualSchedulerScope clock;
    const char *types[] = {"number", "checkbox", "slider", "color", "input",
                           "select", "image", "link", "info", "divider"};
    QVariantList definitions;
    for (int i = 0; i < 30; ++i) {
        definitions << QVariantMap{{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                   {QStringLiteral("title"), QStringLiteral("Property %1").arg(i)},
                                   {QStringLiteral("type"), QString::fromLatin1(types[i % 10])},
                                   {QStringLiteral("group"), QStringLiteral("Group %1").arg(i / 10)}};
    }
    const auto node = QJNode::make();
    node->setCustomItems(definitions);
    const auto info = QJViewController::create<QJInfoController>(nullptr, QRect());
    info->view()->resize(290, 800);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        info->propertiesController()->setNode(node);
        clock->runMainQueue();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    g_rebuildMs = total / double(state.iterations());
    // The block's own 30 rows come after the built-in ones of every block: a
    // list of no more than 30 built none of those, and a user's has them.
    g_rows = int(info->rowControllers().size());
    if (g_rows <= 30)
        state.SkipWithError("the inspector built no built-in rows");
}
BENCHMARK(BM_InspectorRebuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    QJUseFrameworkResources("defaultControls.plist");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rows <= 30) {
        std::printf("inspector rebuild: not measured (%d rows, none of them built in)\n", g_rows);
        return 1;
    }
    std::printf("inspector rebuild, a block of 30 properties (%d rows with the built-in ones): %.2f ms\n", g_rows,
                g_rebuildMs);
    return 0;
}
