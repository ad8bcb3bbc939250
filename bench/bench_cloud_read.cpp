#include "QJBudget.h"

#include "nodes/QJCloudClient.h"
#include "nodes/QJHostMonitor.h"

#include <QCoreApplication>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>
#include <thread>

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

// Answers "/small" with two bytes, and every other path with a chunked body
// of 1 MiB chunks, for ever, until the reader hangs up. Loopback only.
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
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    void serve()
    {
        const std::string chunk = "100000\r\n" + std::string(1 << 20, 'x') + "\r\n";
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
        while (!m_stopping) {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            const ssize_t got = recv(client, request, sizeof request, 0);
            if (got > 0 && std::string_view(request, size_t(got)).starts_with("GET /small ")) {
                const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                send(client, small.data(), small.size(), MSG_NOSIGNAL);
            } else if (got > 0 && send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0) {
                while (!m_stopping && send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
                }
            }
            close(client);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

// A line of /proc/self/status, in MiB ("VmRSS", "VmHWM").
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QJNotMeasured;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return QJNotMeasured;
}

// Resets the peak resident size to the current one.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakAboveIdle(const EndlessServer &server)
{
    QJCloudClient client(QJCloudLimits{}, std::make_shared<UpMonitor>());
    // A first read makes the threads and the access manager, so that the idle
    // size counts them.
    if (!client.cloudContentForURL(server.url("/small")))
        return QJNotMeasured;
    const double idle = statusMiB("VmRSS");
    resetPeak();
    QString failure;
    if (client.cloudContentForURL(server.url("/endless"), &failure) || failure != QLatin1String("more than 10 MiB"))
        return QJNotMeasured;
    return statusMiB("VmHWM") - idle;
}

void BM_EndlessCloudRead(benchmark::State &state)
{
    EndlessServer server;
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
    EndlessServer server;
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
