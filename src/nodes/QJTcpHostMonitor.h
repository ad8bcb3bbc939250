#pragma once

#include "nodes/QJHostMonitor.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QThreadPool;

struct QJHostProbeTiming
{
    // Seconds; the monitor's clock answers seconds too.
    double reprobeSeconds = 30;
    int connectTimeoutMs = 3000;
};

// Watches a host ("name" or "name:port", port 443 by default) by connecting to
// it. reachable() answers the last probe's result at once: true before the
// first probe has finished, false only after one failed. A call starts a
// background probe when none is running and none finished within the re-probe
// interval on the given clock. A probe resolves the name and tries a TCP
// connection to each address in turn, sending nothing; any connection counts.
// With no host, always true. Any thread.
class QJTcpHostMonitor : public QJHostMonitor
{
public:
    QJTcpHostMonitor(const QString &hostAndPort, std::function<double()> clock, QJHostProbeTiming timing = {});
    ~QJTcpHostMonitor() override;

    bool reachable() override;
    // Blocks until a running probe has finished (tests, and shutdown).
    void waitForProbe();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThreadPool> m_pool;
};
