#include "kit/QJErrorReport.h"

#include "foundation/QJLog.h"
#include "kit/QJErrorReportSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QByteArray QJErrorReport::formValue(const QString &text)
{
    // Percent-encoding everything outside the unreserved set keeps "&", "="
    // and "+" (a space in form values) inside their field.
    return text.toUtf8().toPercentEncoding();
}

QByteArray QJErrorReport::body(const QString &info, const QString &moreInfo, const QString &log)
{
    return "info=" + formValue(info) + "&moreInfo=" + formValue(moreInfo) + "&log=" + formValue(log);
}

bool QJErrorReport::send(const QString &info, const QString &log, const QString &moreInfo)
{
    return send(info, log, moreInfo, QJErrorReportSettings::shared());
}

bool QJErrorReport::send(const QString &info, const QString &log, const QString &moreInfo,
                         const QJErrorReportSettings &settings)
{
    if (settings.address.isEmpty()) {
        QJLog::log("sendInfo", QStringLiteral("no error-report address was set when the framework was built; "
                                              "the report is not sent"));
        return false;
    }
    const QUrl url(settings.address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || !(scheme == QLatin1String("https") || (settings.allowPlainHttp && scheme == QLatin1String("http")))) {
        QJLog::log("sendInfo", QStringLiteral("the error-report address %1 is not an https address; the report "
                                              "is not sent").arg(settings.address));
        return false;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(settings.connectTimeoutMs);
    QNetworkReply *reply = manager.post(request, body(info, moreInfo, log));

    bool expired = false;
    QEventLoop loop;
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        expired = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    overall.start(settings.overallTimeoutMs);
    if (!reply->isFinished())
        loop.exec();

    const QByteArray answer = reply->readAll();
    QJLog::line(QStringLiteral("Connection response: %1").arg(QString::fromUtf8(answer)));
    const bool failed = expired || reply->error() != QNetworkReply::NoError;
    if (failed) {
        const QString error = expired ? QStringLiteral("no answer within %1 ms").arg(settings.overallTimeoutMs)
                                      : reply->errorString();
        QJLog::line(QStringLiteral("requestError: %1\n").arg(error));
    }
    delete reply;
    return !failed;
}
