#include "network/QJDownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

QJDownloader::QJDownloader()
{
    m_overallTimer.setSingleShot(true);
}

void QJDownloader::abort()
{
    m_overallTimer.stop();
    if (m_reply)
        m_reply->abort();
}

void QJDownloader::get(const QJNetwork::Download &download, QIODevice *sink, Done done)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(download.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(download.maxRedirects);
    request.setTransferTimeout(download.transferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    auto written = std::make_shared<qint64>(0);
    auto failure = std::make_shared<QString>();
    m_overallTimer.callOnTimeout(&m_context, [reply, failure] {
        *failure = QStringLiteral("the transfer took too long");
        reply->abort();
    });
    m_overallTimer.start(download.overallTimeoutMs);
    QObject::connect(reply, &QNetworkReply::redirected, &m_context,
                     [reply, failure, mayRedirectTo = download.mayRedirectTo](const QUrl &target) {
                         if (!mayRedirectTo(target)) {
                             *failure = QStringLiteral("refused redirect to '%1'").arg(target.toString());
                             reply->abort();
                         }
                     });
    const qint64 maxBytes = download.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [reply, maxBytes, failure] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *failure = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [reply, sink, maxBytes, written, failure] {
        const QByteArray chunk = reply->readAll();
        *written += chunk.size();
        if (*written > maxBytes) {
            *failure = QStringLiteral("the answer is larger than %1 bytes").arg(maxBytes);
            reply->abort();
            return;
        }
        if (sink->write(chunk) != chunk.size()) {
            *failure = QStringLiteral("could not keep the download");
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, reply, failure, done = std::move(done)] {
        reply->deleteLater();
        m_reply = nullptr;
        m_overallTimer.stop();
        m_overallTimer.disconnect();
        if (!failure->isEmpty())
            return done(*failure);
        if (reply->error() != QNetworkReply::NoError)
            return done(QStringLiteral("could not load '%1': %2").arg(reply->url().toString(), reply->errorString()));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200)
            return done(QStringLiteral("'%1' answered status %2").arg(reply->url().toString()).arg(status));
        done(QString());
    });
}
