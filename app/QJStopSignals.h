#pragma once

#include <QtGlobal>

#include <csignal>
#include <functional>
#include <thread>

// Ends the program when SIGINT (Ctrl+C) or SIGTERM arrives, once `onStop` has
// run, with the status a shell gives a program the signal ended: 128 + the
// signal's number (130, 143). A signal handler may call only async-signal-safe
// functions, so the handler merely writes the signal's number into a pipe; a
// thread of this object's own reads it and does the rest, while the rest of
// the program may still be running. The previous handlers come back when the
// object goes; one object at a time in a process.
class QJStopSignals
{
public:
    explicit QJStopSignals(std::function<void()> onStop);
    ~QJStopSignals();
    Q_DISABLE_COPY_MOVE(QJStopSignals)

private:
    void watch() const;

    std::function<void()> m_onStop;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    struct sigaction m_previousInterrupt = {};
    struct sigaction m_previousTerminate = {};
    std::thread m_watcher;
};
