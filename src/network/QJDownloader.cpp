/*
 * Streams one HTTP GET into a caller's device and reports the outcome once, through `done`, when
 * the reply finishes. Each guard (the overall timer, the redirect check, the announced and counted
 * size caps, a failed write) records why in a shared failure string before it aborts. The finished
 * handler can therefore tell this side's aborts from network errors. The access manager is made on
 * first use and kept. `abort` stops the timer and the current reply, and that reply still finishes
 * and calls `done`.
 */
#include "network/QJDownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

namespace {

// What the network layer may hold of an answer before it is written out: Qt
// stops reading the socket while its buffer is full, so a sender faster than
// the disk fills no memory. A few socket reads' worth keeps loopback at speed.
constexpr qint64 readBufferBytes = 256 * 1024;

} // namespace

// Single-shot, so the overall limit fires at most once per download; `get` starts it again for
// each one.
QJDownloader::QJDownloader()
{
    m_overallTimer.setSingleShot(true);
}

void QJDownloader::abort()
{
    m_overallTimer.stop();
    // An aborted reply still emits finished, so `done` is called on this path too.
    if (m_reply)
        m_reply->abort();
}

void QJDownloader::get(const QJNetwork::Download &download, QIODevice *sink, Done done)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(download.url);
    // Qt follows redirects itself but refuses any that lowers safety, such as https to http; the
    // redirected handler below can still refuse a target it allows.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(download.maxRedirects);
    request.setTransferTimeout(download.transferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    reply->setReadBufferSize(readBufferBytes);
    m_reply = reply;
    // Shared because several handlers update these, and the handlers outlive this call.
    auto written = std::make_shared<qint64>(0);
    auto failure = std::make_shared<QString>();
    // Whole seconds by integer division: an overallTimeoutMs of 1500 is reported as "not done
    // within 1 s".
    m_overallTimer.callOnTimeout(&m_context, [reply, failure, seconds = download.overallTimeoutMs / 1000] {
        *failure = QStringLiteral("not done within %1 s").arg(seconds);
        reply->abort();
    });
    m_overallTimer.start(download.overallTimeoutMs);
    QObject::connect(reply, &QNetworkReply::redirected, &m_context,
                     [reply, failure, mayRedirectTo = download.mayRedirectTo](const QUrl &target) {
                         if (!mayRedirectTo(target)) {
                             *failure = QStringLiteral("a redirect to %1 is refused").arg(target.toString());
                             // Aborting here ends the reply, and the finished handler reports the
                             // refusal recorded just before.
                             reply->abort();
                         }
                     });
    const qint64 maxBytes = download.maxBytes;
    const auto tooLarge = [failure, maxBytes, reply] {
        *failure = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
        reply->abort();
    };
    // The announced length is checked as soon as the headers arrive, so an oversized body is
    // refused before any of it is written.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [reply, maxBytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context,
                     [reply, sink, maxBytes, written, failure, tooLarge, progress = download.progress] {
                         // Never more than the buffer's worth at once, and the
                         // bytes past the cap are never kept.
                         const QByteArray chunk = reply->read(std::min(reply->bytesAvailable(), maxBytes - *written + 1));
                         if (*written + chunk.size() > maxBytes)
                             return tooLarge();
                         // A short write counts as a failure, so the device never holds a silently
                         // truncated package.
                         if (sink->write(chunk) != chunk.size()) {
                             *failure = QStringLiteral("could not keep the download");
                             reply->abort();
                             return;
                         }
                         *written += chunk.size();
                         if (progress) {
                             const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
                             // The total is the announced length, or -1 when the server sent none.
                             progress(*written, length.isValid() ? length.toLongLong() : -1);
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, &m_context,
                     [this, reply, failure, transferSeconds = download.transferTimeoutMs / 1000,
                      done = std::move(done)] {
                         // deleteLater rather than delete, because the reply is still emitting
                         // finished.
                         reply->deleteLater();
                         m_reply = nullptr;
                         m_overallTimer.stop();
                         // Removes this download's timeout handler, which refers to this reply, so
                         // the next `get` on the shared timer does not also run it.
                         m_overallTimer.disconnect();
                         // A recorded reason wins, because this side's own aborts surface as an
                         // operation-cancelled error.
                         if (!failure->isEmpty())
                             return done(*failure);
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // The status is checked before the error, so a 404 reads "answered 404"
                         // and not Qt's text; any status but 200, including 204 or 206, is a
                         // failure.
                         if (status.isValid() && status.toInt() != 200)
                             return done(QStringLiteral("answered %1").arg(status.toInt()));
                         // Qt ends a transfer that went quiet for too long as if
                         // it had been cancelled (the downloader's own aborts
                         // have said why already).
                         if (reply->error() == QNetworkReply::OperationCanceledError
                             || reply->error() == QNetworkReply::TimeoutError)
                             return done(QStringLiteral("no data for %1 s").arg(transferSeconds));
                         if (reply->error() != QNetworkReply::NoError)
                             return done(reply->errorString());
                         // An empty string tells `done` the download succeeded.
                         done(QString());
                     });
}
