/*
 * Splits the host text into name and port, then answers reachable() from a shared State while a
 * pool of one thread runs probes in the background. The State is held by shared pointer, so a
 * queued probe reaches it through its own copy. Its lock covers the answer, the probing flag and
 * the last probe time, and is released before any connection is tried, so callers never wait on
 * the network. The destructor blocks until a running probe ends.
 */
#include "nodes/QJTcpHostMonitor.h"

#include "foundation/QJLog.h"
#include "foundation/QJNetwork.h"

#include <QThreadPool>

struct QJTcpHostMonitor::State
{
    QString host;
    quint16 port = 443;
    std::function<double()> clock;
    QJHostProbeTiming timing;
    // Guards the three fields below; taken alone, never across a probe.
    std::mutex lock;
    bool reachable = true;
    bool probing = false;
    std::optional<double> lastProbe;
    // Probes only (they run one after the other): whether the missing network
    // was logged.
    bool toldNoNetwork = false;

    bool probe()
    {
        QString problem;
        // Without the network object the host counts as unreachable; exchange sets the flag on the
        // first failure, so the problem is logged once per monitor.
        if (QJNetwork *network = QJNetwork::shared(&problem))
            return network->canConnect(host, port, timing.connectTimeoutMs);
        if (!std::exchange(toldNoNetwork, true))
            QJLog::log("cloud", QStringLiteral("cannot tell whether the cloud host %1 can be reached: %2").arg(host, problem));
        return false;
    }
};

QJTcpHostMonitor::QJTcpHostMonitor(const QString &hostAndPort, std::function<double()> clock, QJHostProbeTiming timing)
    : m_state(std::make_shared<State>())
    , m_pool(std::make_unique<QThreadPool>())
{
    const qsizetype colon = hostAndPort.lastIndexOf(u':');
    bool portOk = false;
    // The last colon splits: "name:8080" gives port 8080. A colon at index 0, a non-number after
    // the colon, or a port of 0 or past 65535 keeps the whole text as the host with port 443.
    const uint port = colon > 0 ? hostAndPort.mid(colon + 1).toUInt(&portOk) : 0;
    const bool withPort = portOk && port > 0 && port < 65536;
    m_state->host = withPort ? hostAndPort.left(colon) : hostAndPort;
    if (withPort)
        m_state->port = quint16(port);
    m_state->clock = std::move(clock);
    m_state->timing = timing;
    m_pool->setMaxThreadCount(1);
}

QJTcpHostMonitor::~QJTcpHostMonitor()
{
    waitForProbe();
}

bool QJTcpHostMonitor::reachable()
{
    if (m_state->host.isEmpty())
        return true;
    const double now = m_state->clock();
    bool answer = true;
    bool startProbe = false;
    {
        std::lock_guard guard(m_state->lock);
        // Stale when no probe has finished or reprobeSeconds have passed since: with 30, a probe
        // that finished at 100 is stale from 130. Setting probing under the same lock keeps two
        // callers from both starting one.
        const bool stale = !m_state->lastProbe || now - *m_state->lastProbe >= m_state->timing.reprobeSeconds;
        startProbe = stale && !m_state->probing;
        m_state->probing = m_state->probing || startProbe;
        answer = m_state->reachable;
    }
    if (startProbe) {
        // The clock is read after the probe, so the interval counts from when the probe finished.
        m_pool->start([state = m_state] {
            const bool result = state->probe();
            const double finished = state->clock();
            std::lock_guard done(state->lock);
            state->reachable = result;
            state->lastProbe = finished;
            state->probing = false;
        });
    }
    return answer;
}

void QJTcpHostMonitor::waitForProbe()
{
    m_pool->waitForDone();
}
