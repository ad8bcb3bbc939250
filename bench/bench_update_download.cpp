#include "QJBudget.h"

#include "network/QJDownloader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
// The downloader keeps its access manager and reply by pointer; destroying
// one here needs them whole.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// An update package that never ends, sent over loopback as fast as the socket
// takes it, downloaded as the updater downloads a package (into a temporary
// file, under the 256 MiB package cap). What the process holds must not grow
// with the sender's speed: the peak resident memory during the download is
// measured against the resident memory just before it. Budget: 64 MiB above
// that.
namespace {

constexpr double budgetMiB = 64;
constexpr qint64 packageCap = qint64(256) << 20;

// A server on 127.0.0.1 that answers each connection with a 200 and a body
// without a length that goes on until the client closes.
class EndlessServer
{
public:
    EndlessServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessServer()
    {
        m_stopping = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/package.tar.gz").arg(m_port)); }

private:
    void serve()
    {
        const std::vector<char> chunk(256 * 1024, 'x');
        while (!m_stopping) {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            // The request is read and not looked at.
            char request[4096];
            if (recv(client, request, sizeof request, 0) > 0) {
                static const char head[] =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
                bool open = send(client, head, sizeof head - 1, MSG_NOSIGNAL) > 0;
                while (open && !m_stopping)
                    open = send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
            }
            close(client);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QJNotMeasured;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return QJNotMeasured;
}

// Lets the peak resident memory start again from what is resident now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Run
{
    double idleMiB = QJNotMeasured;
    double peakMiB = QJNotMeasured;
    double milliseconds = 0;
    QString problem;
};

Run download(const EndlessServer &server)
{
    Run run;
    QJDownloader downloader;
    QTemporaryFile sink;
    if (!sink.open() || !resetPeak())
        return run;
    run.idleMiB = statusMiB("VmRSS");
    QJNetwork::Download what;
    what.url = server.url();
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
    run.peakMiB = statusMiB("VmHWM");
    return run;
}

void BM_EndlessPackageDownload(benchmark::State &state)
{
    EndlessServer server;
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
    EndlessServer server;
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
