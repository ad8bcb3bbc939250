#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// A local HTTP server for tests (on cpp-httplib, with per-path delays, stalls,
// chunked or cut-short bodies and request records): bound to 127.0.0.1 on a
// port the system picks, answering on its own threads, so it answers while the
// code under test blocks the main thread (a local event loop, a child program
// waited for). Each path answers as set, to GET and POST alike; every request
// is recorded, and the last POST to a path kept with its content type. Delays
// and stalls wait in short steps and end when the server stops, so a test never
// hangs on one.
class QJLocalHttpServer
{
public:
    // Set with designated initializers: {.status = 404, .body = "gone"}. Every
    // member has an initializer, so that leaving one out draws no warning.
    struct Answer
    {
        int status = 200;
        QByteArray body{};
        QByteArray contentType = "text/plain; charset=utf-8";
        // Waits this long before answering.
        int delayMs = 0;
        // Answers 302 to this address (relative or absolute) instead.
        QString redirectTo{};
        // Sends the body in chunks, without a length.
        bool chunked = false;
        // Sends the first half of the body, then waits this long before the
        // rest; stallsUntilStopped never sends it.
        int stallMs = 0;
        // Announces a longer length than the body, sends the body, then closes
        // the connection.
        bool cutShort = false;
        // Sends the body over and over, chunked, as fast as the client takes
        // it, until the client leaves or the server stops.
        bool endless = false;
        // Sends the body one byte at a time, chunked, waiting this long before
        // each byte after the first.
        int dripMs = 0;
    };
    static constexpr int stallsUntilStopped = 24 * 60 * 60 * 1000;

    QJLocalHttpServer();
    ~QJLocalHttpServer();

    void answer(const QString &path, Answer answer);
    // "http://127.0.0.1:<port><path>".
    QString url(const QString &path) const;
    // How often the path (without query, percent-decoded) was asked for.
    int requests(const QString &path) const;
    int totalRequests() const;
    // The targets asked for, in order, as sent (path and query).
    QStringList requestTargets() const;
    // The last body posted to the path and its content type; empty when none.
    QByteArray postedBody(const QString &path) const;
    QByteArray postedContentType(const QString &path) const;
    quint16 port() const { return m_port; }
    // Stops answering; later connections are refused.
    void stop();

private:
    struct Request
    {
        QString path;
        QString target;
    };

    bool waitUnlessStopping(int ms) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Guards the tables below; taken alone, never across a wait or a write.
    mutable std::mutex m_lock;
    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
    QHash<QString, QPair<QByteArray, QByteArray>> m_posts;
};
