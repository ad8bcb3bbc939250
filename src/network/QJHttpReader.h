#pragma once

#include "foundation/QJNetwork.h"

#include <memory>
#include <optional>

// Reads the body at an http or https address within the limits. A dedicated
// network thread owns the network access manager; a caller on any thread posts
// its request there and blocks until the answer, without running an event loop
// of its own (on the main thread a nested loop would fire timers inside a
// half-done render). At application exit, open reads are aborted and the
// thread stops. Any thread.
class QJHttpReader : public QJNetwork::Reader
{
public:
    explicit QJHttpReader(QJCloudLimits limits);
    ~QJHttpReader() override;
    QJHttpReader(const QJHttpReader &) = delete;
    QJHttpReader &operator=(const QJHttpReader &) = delete;

    // The body, possibly empty; none on any error, refused scheme or exceeded
    // limit, or once the reader has shut down.
    std::optional<QByteArray> read(const QUrl &url) override;
    // Aborts the open reads (their callers get none) and stops the thread.
    void shutdown();

    // The network thread and what lives on it (defined in the source file).
    struct Thread;

private:
    const QJCloudLimits m_limits;
    std::shared_ptr<Thread> m_thread;
};
