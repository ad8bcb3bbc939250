#include "QJBudget.h"
#include "QJEndlessServer.h"
#include "QJProcessMemory.h"

#include "nodes/QJCloudClient.h"
#include "nodes/QJHostMonitor.h"

#include <QCoreApplication>


#include <cstdio>

// A cloud read of an answer that never ends, sent as fast as loopback carries
// it: the read stops at its cap (10 MiB), and what the process holds meanwhile
// must not grow with the sender's speed. The figure is the peak resident size
// above the idle process's, beside a budget of 64 MiB.
namespace {

constexpr double budgetMiB = 64;

class UpMonitor : public QJHostMonitor
{
public:
    bool reachable() override { return true; }
};

double peakAboveIdle(const QJEndlessServer &server)
{
    QJCloudClient client(QJCloudLimits{}, std::make_shared<UpMonitor>());
    // A first read makes the threads and the access manager, so that the idle
    // size counts them.
    if (!client.cloudContentForURL(server.url("/small")))
        return QJNotMeasured;
    const double idle = QJProcessMemory::statusMiB("VmRSS");
    QJProcessMemory::resetPeak();
    QString failure;
    if (client.cloudContentForURL(server.url("/endless"), &failure) || failure != QLatin1String("more than 10 MiB"))
        return QJNotMeasured;
    return QJProcessMemory::statusMiB("VmHWM") - idle;
}

void BM_EndlessCloudRead(benchmark::State &state)
{
    QJEndlessServer server;
    QJCloudClient client(QJCloudLimits{}, std::make_shared<UpMonitor>());
    for (auto _ : state) {
        client.flushCloudCache();
        QString failure;
        if (client.cloudContentForURL(server.url("/endless"), &failure) || failure != QLatin1String("more than 10 MiB"))
            state.SkipWithError(qPrintable(QStringLiteral("the read did not stop at its cap: ") + failure));
    }
}
BENCHMARK(BM_EndlessCloudRead)->Unit(benchmark::kMillisecond);

void reportBudget()
{
    QJEndlessServer server;
    const double peak = peakAboveIdle(server);
    if (std::isnan(peak))
        std::printf("%-60s %13s   budget %8.3f MiB   not measured\n", "cloud read of an endless body: peak RSS above idle",
                    "-", budgetMiB);
    else
        std::printf("%-60s %10.3f MiB   budget %8.3f MiB   %s\n", "cloud read of an endless body: peak RSS above idle",
                    peak, budgetMiB, peak <= budgetMiB ? "ok" : "OVER BUDGET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Measured first, so that the idle size holds nothing a timed read left.
    reportBudget();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
