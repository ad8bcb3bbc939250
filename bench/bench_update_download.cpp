#include "QJBudget.h"
#include "QJEndlessServer.h"
#include "QJProcessMemory.h"

#include "network/QJDownloader.h"

#include <QCoreApplication>
#include <QEventLoop>
// The downloader keeps its access manager and reply by pointer; destroying
// one here needs them whole.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>


#include <chrono>
#include <cstdio>
#include <cstdlib>

// An update package that never ends, sent over loopback as fast as the socket
// takes it, downloaded as the updater downloads a package (into a temporary
// file, under the 256 MiB package cap). What the process holds must not grow
// with the sender's speed: the peak resident memory during the download is
// measured against the resident memory just before it. Budget: 64 MiB above
// that.
namespace {

constexpr double budgetMiB = 64;
constexpr qint64 packageCap = qint64(256) << 20;

struct Run
{
    double idleMiB = QJNotMeasured;
    double peakMiB = QJNotMeasured;
    double milliseconds = 0;
    QString problem;
};

Run download(const QJEndlessServer &server)
{
    Run run;
    QJDownloader downloader;
    QTemporaryFile sink;
    if (!sink.open() || !QJProcessMemory::resetPeak())
        return run;
    run.idleMiB = QJProcessMemory::statusMiB("VmRSS");
    QJNetwork::Download what;
    what.url = QUrl(server.url("/package.tar.gz"));
    what.maxBytes = packageCap;
    what.transferTimeoutMs = 30000;
    what.overallTimeoutMs = 600000;
    what.mayRedirectTo = [](const QUrl &) { return false; };
    QEventLoop loop;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    downloader.get(what, &sink, [&](const QString &problem) {
        run.problem = problem;
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = QJProcessMemory::statusMiB("VmHWM");
    return run;
}

void BM_EndlessPackageDownload(benchmark::State &state)
{
    QJEndlessServer server;
    for (auto _ : state) {
        const Run run = download(server);
        // The cap must have ended it, not anything else.
        if (!run.problem.contains(QLatin1String("larger than")))
            state.SkipWithError(qPrintable(QStringLiteral("the download ended otherwise: ") + run.problem));
        state.counters["peak above idle MiB"] = run.peakMiB - run.idleMiB;
    }
    state.SetBytesProcessed(state.iterations() * packageCap);
}
BENCHMARK(BM_EndlessPackageDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

void reportBudget()
{
    QJEndlessServer server;
    const Run run = download(server);
    const double above = run.problem.contains(QLatin1String("larger than")) ? run.peakMiB - run.idleMiB : QJNotMeasured;
    std::printf("%-60s %10.1f MiB  budget %8.1f MiB   %s\n", "endless package download: peak above idle", above,
                budgetMiB, std::isnan(above) ? "not measured" : above <= budgetMiB ? "ok" : "OVER BUDGET");
    std::printf("%-60s %10.1f MiB  (256 MiB in %.0f ms)\n", "  idle resident memory", run.idleMiB, run.milliseconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportBudget();
    benchmark::Shutdown();
    return 0;
}
