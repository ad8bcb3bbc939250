/*
 * Builds the scene once, before any benchmark runs: a temporary folder holding the card library
 * and a one-page site document, written through a loaded framework and checked to hold the
 * expected node count. Each benchmark then times its steps with steady_clock inside the loop and
 * leaves its mean in a global that main prints after the run.
 */
#include "QJBenchPage.h"

#include "QJFrameworkLoader.h"
#include "document/QJSiteDocument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// Saves and opens the site document of the 1,000-node page (QJBenchPage.h)
// through the host's document library and the loaded framework, as `cairns
// site save` and `cairns site open` do: each save writes the whole document
// anew and swaps it in, each open reads it and decodes the page.
namespace {

// One per process; folder owns every file written, and path names the saved document inside it.
struct Scene
{
    QTemporaryDir folder;
    QJFrameworkLoader loader;
    QString path;
};

Scene &scene()
{
    // Built by the first call and kept; any failure in set-up aborts, so no benchmark runs without
    // its page.
    static Scene *ready = [] {
        static Scene instance;
        if (!instance.folder.isValid())
            std::abort();
        // The stores' cache folders go to the benchmark's own folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(instance.folder.filePath(QStringLiteral("caches"))));
        const QString library = instance.folder.filePath(QStringLiteral("library"));
        instance.path = instance.folder.filePath(QStringLiteral("Bench.cairnssite"));
        // The loader looks for the framework beside the benchmark's own executable, so the
        // application object must exist first.
        if (!instance.loader.load(QCoreApplication::applicationDirPath()) || !QJBenchPage::writeLibrary(library)) {
            std::fprintf(stderr, "bench_document: %s\n", qPrintable(instance.loader.errorString()));
            std::abort();
        }
        QJSiteDocument document(instance.loader);
        QList<QJPageProblem> problems;
        if (!document.create(instance.path, QStringLiteral("Bench"), {library})
            || !document.addPage(QStringLiteral("1"), QStringLiteral("Home"), QString(), QJBenchPage::templatePlist(),
                                 &problems)
            || !document.save()) {
            std::fprintf(stderr, "bench_document: %s\n", qPrintable(document.errorString()));
            std::abort();
        }
        // A count other than 1,001 means the page is not the one the figures name.
        const int nodes = document.report(document.pages().first(), false, false).value(QStringLiteral("nodeCount")).toInt();
        if (nodes != QJBenchPage::nodeCount) {
            std::fprintf(stderr, "bench_document: the page has %d nodes\n", nodes);
            std::abort();
        }
        return &instance;
    }();
    return *ready;
}

double g_saveMs = 0;
double g_openMs = 0;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_SaveDocument(benchmark::State &state)
{
    // The document is opened once, outside the timing, so each iteration times only a save of the
    // same unchanged page.
    QJSiteDocument document(scene().loader);
    if (!document.open(scene().path))
        std::abort();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!document.save())
            std::abort();
        total += millisecondsSince(start);
    }
    g_saveMs = total / double(state.iterations());
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QJSiteDocument document(scene().loader);
        if (!document.open(scene().path))
            std::abort();
        total += millisecondsSince(start);
        document.close();
    }
    g_openMs = total / double(state.iterations());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Building the scene here keeps its set-up out of the first benchmark's timing.
    scene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A figure stays 0 when a filter leaves its benchmark out of the run.
    std::printf("%-60s %10.3f ms\n", "site document of a 1,000-node page: save", g_saveMs);
    std::printf("%-60s %10.3f ms\n", "site document of a 1,000-node page: open (close not counted)", g_openMs);
    return 0;
}
