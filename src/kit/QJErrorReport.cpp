/*
 * Sends a fatal-error report as a form post. `formValue` and `body` build the urlencoded text, and
 * `send` checks it before posting. It first checks the address from the settings, then the scheme
 * and host, then gets the shared network object. It then posts with the settings' two time limits
 * and logs the server's answer. Each check that fails writes one log line and answers false
 * without any network traffic.
 */
#include "kit/QJErrorReport.h"

#include "foundation/QJLog.h"
#include "foundation/QJNetwork.h"
#include "kit/QJErrorReportSettings.h"

#include <QUrl>

// Example: "a b&c=d" becomes "a%20b%26c%3Dd", so the server sees one field value rather than extra
// fields or a "+" read back as a space.
QByteArray QJErrorReport::formValue(const QString &text)
{
    // Percent-encoding everything outside the unreserved set keeps "&", "="
    // and "+" (a space in form values) inside their field.
    return text.toUtf8().toPercentEncoding();
}

QByteArray QJErrorReport::body(const QString &info, const QString &moreInfo, const QString &log)
{
    // Example: info "x=1", moreInfo empty and log "ok" give "info=x%3D1&moreInfo=&log=ok". Empty
    // texts still produce their field name with nothing after "=".
    return "info=" + formValue(info) + "&moreInfo=" + formValue(moreInfo) + "&log=" + formValue(log);
}

bool QJErrorReport::send(const QString &info, const QString &log, const QString &moreInfo)
{
    // Reads a copy of the process-wide settings, so a `setShared` made before this call decides
    // the address and limits.
    return send(info, log, moreInfo, QJErrorReportSettings::shared());
}

bool QJErrorReport::send(const QString &info, const QString &log, const QString &moreInfo,
                         const QJErrorReportSettings &settings)
{
    // An empty address means the build set none. The report is dropped here before any URL
    // parsing.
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

    QString problem;
    // The shared network object may be unavailable. It then answers null and explains why in
    // `problem`, which goes into the log.
    QJNetwork *network = QJNetwork::shared(&problem);
    if (!network) {
        QJLog::log("sendInfo", QStringLiteral("the report cannot be sent: %1").arg(problem));
        return false;
    }
    const QJNetwork::Answer answer =
        network->post(url, QByteArrayLiteral("application/x-www-form-urlencoded"), body(info, moreInfo, log),
                      settings.connectTimeoutMs, settings.overallTimeoutMs);
    // The response body is logged whether or not the exchange failed. An empty body logs an empty
    // response.
    QJLog::line(QStringLiteral("Connection response: %1").arg(QString::fromUtf8(answer.body)));
    if (!answer.failure.isEmpty())
        QJLog::line(QStringLiteral("requestError: %1\n").arg(answer.failure));
    // True only when the network layer reported no failure. The body's content is not examined.
    return answer.failure.isEmpty();
}
