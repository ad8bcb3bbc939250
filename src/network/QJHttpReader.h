#pragma once

#include "foundation/QJNetwork.h"

#include <memory>

// Reads the body at an http or https address within the limits. A dedicated
// network thread owns the network access manager; a caller on any thread posts
// its request there and blocks until the answer, without running an event loop
// of its own (on the main thread a nested loop would fire timers inside a
// half-done render). When the network ends (at the latest as the application
// object goes), open reads are aborted and the threads stop. Any thread.
class QJHttpReader : public QJNetwork::Reader
{
public:
    explicit QJHttpReader(QJCloudLimits limits);
    ~QJHttpReader() override;
    QJHttpReader(const QJHttpReader &) = delete;
    QJHttpReader &operator=(const QJHttpReader &) = delete;

    // Reads at most the limit's bytes plus one buffer, whatever the sender's speed.
    QJNetwork::Read read(const QUrl &url) override;
    // Aborts the open reads (their callers get none) and stops the thread.
    void shutdown();

    // Ends every reader's reads and stops its thread, for good: readers made
    // later read nothing.
    static void endEveryReader();
    static bool hasEnded();
    // The name of the readers' threads.
    static constexpr const char *threadName = "cloud network";

    // The network thread and what lives on it (defined in the source file).
    struct Thread;

private:
    const QJCloudLimits m_limits;
    std::shared_ptr<Thread> m_thread;
};
