#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// A local HTTP server for tests (on cpp-httplib, with per-path delays, stalls,
// chunked bodies and request counts): bound to 127.0.0.1 on a port the system
// picks, answering on its own threads (the client under test blocks its
// caller). Each path answers as set, to GET and POST alike; every request is
// counted by path, and the last POST to a path kept with its content type.
// Delays and stalls wait in short steps and end when the server stops, so a
// test never hangs on one.
class QJLocalHttpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        // Waits this long before answering.
        int delayMs = 0;
        // Answers 302 to this address (relative or absolute) instead.
        QString redirectTo;
        // Sends the body in chunks, without a length.
        bool chunked = false;
        // Sends the first half of the body, then waits this long before the rest.
        int stallMs = 0;
    };

    QJLocalHttpServer();
    ~QJLocalHttpServer();

    void answer(const QString &path, Answer answer);
    // "http://127.0.0.1:<port><path>".
    QString url(const QString &path) const;
    int requests(const QString &path) const;
    int totalRequests() const;
    // The last body posted to the path and its content type; empty when none.
    QByteArray postedBody(const QString &path) const;
    QByteArray postedContentType(const QString &path) const;
    quint16 port() const { return m_port; }
    // Stops answering; later connections are refused.
    void stop();

private:
    bool waitUnlessStopping(int ms) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    // Guards the two tables; taken alone, never across a wait or a write.
    mutable std::mutex m_lock;
    QHash<QString, Answer> m_answers;
    QHash<QString, int> m_requests;
    QHash<QString, QPair<QByteArray, QByteArray>> m_posts;
};
