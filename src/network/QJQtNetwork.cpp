/*
 * Implements the network interface on Qt Network. Readers and downloaders are handed out as new
 * objects, while connection probes and posts block the caller until they end. `end` stops every
 * reader, then waits up to the given time for the readers' threads and Qt's HTTP threads to leave
 * the process.
 */
#include "network/QJQtNetwork.h"

#include "network/QJDownloader.h"
#include "network/QJHttpReader.h"
#include "network/QJThreadExits.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

std::unique_ptr<QJNetwork::Reader> QJQtNetwork::reader(const QJCloudLimits &limits)
{
    return std::make_unique<QJHttpReader>(limits);
}

std::unique_ptr<QJNetwork::Downloader> QJQtNetwork::downloader()
{
    return std::make_unique<QJDownloader>();
}

bool QJQtNetwork::canConnect(const QString &host, quint16 port, int timeoutMs)
{
    const QHostInfo info = QHostInfo::fromName(host);
    // Each resolved address gets the full timeout in turn, so three addresses may take up to three
    // times timeoutMs; a host that does not resolve has none and gives false.
    for (const QHostAddress &address : info.addresses()) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        if (socket.waitForConnected(timeoutMs))
            return true;
    }
    return false;
}

QJNetwork::Answer QJQtNetwork::post(const QUrl &url, const QByteArray &contentType, const QByteArray &body,
                                    int transferTimeoutMs, int overallTimeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Redirects are not followed: a 3xx answer comes back as it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = manager.post(request, body);

    bool expired = false;
    // A local loop runs until the reply finishes or the overall timer aborts it; the manager and
    // loop are locals, so the reply is deleted before them.
    QEventLoop loop;
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        expired = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    overall.start(overallTimeoutMs);
    // A reply that has already finished would not emit finished into the loop, which would then
    // wait forever.
    if (!reply->isFinished())
        loop.exec();

    // The body is kept even on failure. Expiry is checked first, because the abort also sets an
    // error.
    Answer answer{reply->readAll(), QString()};
    if (expired)
        answer.failure = QStringLiteral("no answer within %1 ms").arg(overallTimeoutMs);
    else if (reply->error() != QNetworkReply::NoError)
        answer.failure = reply->errorString();
    delete reply;
    return answer;
}

bool QJQtNetwork::end(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    // Deleting a reader's access manager waits for the manager's HTTP thread
    // to finish; then the reader's own thread is stopped. Both still run their
    // thread-exit work after that, which uses the TLS library's locks.
    QJHttpReader::endEveryReader();
    // False when any thread with either name is still present at the deadline.
    return QJThreadExits::waitForExit({QJHttpReader::threadName, httpThreadName}, deadline);
}

extern "C" Q_DECL_EXPORT QJNetwork *QJCairnsKitNetwork()
{
    // Made on the first call and shared by every later caller in the process.
    static QJQtNetwork network;
    return &network;
}
