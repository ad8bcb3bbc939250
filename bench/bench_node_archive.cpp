#include "QJBenchPage.h"
#include "QJBudget.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJPropertyList.h"
#include "kit/LibController.h"
#include "nodes/QJTopNode.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

// Writes and reads back the node archive of a 1,000-node page (QJBenchPage.h).
// Reading looks each block type up in the library and rebuilds its template,
// as opening a page does.
namespace {

constexpr double budgetMilliseconds = 50;

const std::shared_ptr<QJTopNode> &page()
{
    static QTemporaryDir library;
    static const std::shared_ptr<QJTopNode> root = [] {
        if (!library.isValid() || !QJBenchPage::writeLibrary(library.path())
            || LibController::addItemsInFolder(library.path()) != 1)
            std::abort();
        QString error;
        const QVariant plist = QJPropertyList::read(QJBenchPage::templatePlist(), &error);
        auto top = QJNode::make<QJTopNode>();
        top->addTemplateCairns(plist.toMap().value(QStringLiteral("cairns")), nullptr);
        if (top->nodeCount() != QJBenchPage::nodeCount)
            std::abort();
        return top;
    }();
    return root;
}

QByteArray writePage()
{
    return QJNode::archivedDataWithNode(page());
}

std::shared_ptr<QJNode> readPage(const QByteArray &bytes)
{
    const auto root = QJNode::nodeWithArchivedData(bytes);
    if (!root || root->nodeCount() != page()->nodeCount())
        std::abort();
    return root;
}

double g_roundTripMs = 0;

void BM_WritePage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(writePage());
    state.counters["nodes"] = page()->nodeCount();
}
BENCHMARK(BM_WritePage)->Unit(benchmark::kMillisecond);

void BM_ReadPage(benchmark::State &state)
{
    const QByteArray bytes = writePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(readPage(bytes));
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadPage)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadPage(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readPage(writePage()));
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    g_roundTripMs = total / double(state.iterations());
}
BENCHMARK(BM_WriteAndReadPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJNode::registerArchiveClasses(QJArchiveClassRegistry::shared());
    page();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QJReportBudget("node archive of a 1,000-node page: write and read back", g_roundTripMs, budgetMilliseconds);
    return 0;
}
