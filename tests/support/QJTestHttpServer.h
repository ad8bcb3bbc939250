#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

class QTcpServer;

// A small HTTP server on 127.0.0.1, on a thread of its own so that a test may
// wait for a child program synchronously. Each path answers as set: a body,
// a redirect, a body cut short (a longer length announced, then the connection
// closed) or a stall (headers, then nothing).
class QJTestHttpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QString location;
        bool cutShort = false;
        bool stall = false;
    };

    QJTestHttpServer();
    ~QJTestHttpServer();
    QJTestHttpServer(const QJTestHttpServer &) = delete;
    QJTestHttpServer &operator=(const QJTestHttpServer &) = delete;

    // "http://127.0.0.1:<port><path>".
    QUrl url(const QString &path) const;
    void serve(const QString &path, const Answer &answer);
    void serve(const QString &path, const QByteArray &body) { serve(path, Answer{200, body, {}, false, false}); }
    // The paths asked for, in order (query included).
    QStringList requests() const;

private:
    void answer(QTcpServer *server);

    QThread m_thread;
    // Lives on the server's thread; work is sent to it.
    QObject m_context;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_lock;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
};
