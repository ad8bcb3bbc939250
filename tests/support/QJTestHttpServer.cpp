/*
 * Runs a loopback HTTP server whose socket work all happens on its own thread through m_context,
 * while tests call serve(), url() and requests() from theirs. Answers and the log of requests are
 * shared under m_lock. A request is answered once its headers are complete, by looking up its path
 * without the query; a path not served gets 404.
 */
#include "QJTestHttpServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

// The semaphore holds the constructor until the server thread is listening and m_port is set, so
// url() is usable as soon as construction ends.
QJTestHttpServer::QJTestHttpServer()
{
    QSemaphore ready;
    m_context.moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        &m_context,
        [this, &ready] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { answer(m_server); });
            ready.release();
        },
        Qt::QueuedConnection);
    ready.acquire();
}

// The server is deleted on its own thread, and the blocking call ensures it is gone before that
// thread's loop is told to quit.
QJTestHttpServer::~QJTestHttpServer()
{
    QMetaObject::invokeMethod(
        &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl QJTestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void QJTestHttpServer::serve(const QString &path, const Answer &answer)
{
    QMutexLocker locker(&m_lock);
    m_answers.insert(path, answer);
}

QStringList QJTestHttpServer::requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

void QJTestHttpServer::answer(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        socket->setParent(server);
        auto request = std::make_shared<QByteArray>();
        // Bytes build up across readyRead signals until a blank line ends the headers; any request
        // body is never read.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            const QString target = QString::fromLatin1(first.value(1));
            // The query is dropped for the lookup but kept in the logged target.
            const QString path = target.section(QLatin1Char('?'), 0, 0);
            Answer answer{404, "not found", {}, false, false};
            {
                QMutexLocker locker(&m_lock);
                m_requests << target;
                answer = m_answers.value(path, answer);
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nConnection: close\r\n";
            if (!answer.location.isEmpty())
                head += "Location: " + answer.location.toUtf8() + "\r\n";
            // For a cut-short answer with a 5-byte body the header announces 5 * 2 + 10 = 20
            // bytes, then 5 are sent and the connection closes. A stall announces one byte more
            // than the body and sends none of it.
            const qint64 announced = answer.body.size() * (answer.cutShort ? 2 : 1) + (answer.cutShort ? 10 : 0);
            head += "Content-Length: " + QByteArray::number(answer.stall ? answer.body.size() + 1 : announced) + "\r\n\r\n";
            socket->write(head);
            if (answer.stall) {
                socket->flush();
                return;
            }
            socket->write(answer.body);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
