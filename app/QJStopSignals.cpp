#include "QJStopSignals.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe the handler writes into; -1 while no object watches.
std::atomic<int> signalPipe{-1};

// A zero on the pipe is no signal: it ends the watching thread.
constexpr unsigned char stopWatching = 0;

void notify(int signal)
{
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    // Nothing more can be done here if the pipe is full: a signal already
    // waits in it and ends the program.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe.load(), &number, 1);
    errno = savedErrno;
}

} // namespace

QJStopSignals::QJStopSignals(std::function<void()> onStop) : m_onStop(std::move(onStop))
{
    int ends[2];
    // Without a pipe the signals keep their default action, as before.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    // The handler must never block.
    ::fcntl(m_writeEnd, F_SETFL, O_NONBLOCK);
    signalPipe.store(m_writeEnd);
    m_watcher = std::thread([this] { watch(); });
    struct sigaction action = {};
    action.sa_handler = notify;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_previousInterrupt);
    sigaction(SIGTERM, &action, &m_previousTerminate);
}

QJStopSignals::~QJStopSignals()
{
    if (!m_watcher.joinable())
        return;
    sigaction(SIGINT, &m_previousInterrupt, nullptr);
    sigaction(SIGTERM, &m_previousTerminate, nullptr);
    // A signal written before this still ends the program: the thread reads
    // the pipe in order.
    const unsigned char stop = stopWatching;
    while (::write(m_writeEnd, &stop, 1) < 0 && errno == EINTR) {
    }
    m_watcher.join();
    signalPipe.store(-1);
    ::close(m_writeEnd);
    ::close(m_readEnd);
}

void QJStopSignals::watch() const
{
    unsigned char number = stopWatching;
    ssize_t read = 0;
    do
        read = ::read(m_readEnd, &number, 1);
    while (read < 0 && errno == EINTR);
    if (read != 1 || number == stopWatching)
        return;
    m_onStop();
    // The rest of the program is left where it is: no exit handlers or
    // destructors run beside its other threads.
    ::_exit(128 + number);
}
