#pragma once

#include <QByteArray>
#include <QString>

struct QJErrorReportSettings;

// The fatal-error report: three texts posted as an HTML form to the maker's
// error-report address. The call blocks until the exchange ends, running a
// local event loop, within the settings' limits; the answer is only logged
// ("Connection response: %@", and "requestError: %@\n" on failure). A report
// without a usable address is not sent, with one log line. Main thread.
class QJErrorReport
{
public:
    // A text as a field value of application/x-www-form-urlencoded: UTF-8,
    // every byte but ASCII letters, digits and "-._~" percent-encoded.
    static QByteArray formValue(const QString &text);
    // "info=%@&moreInfo=%@&log=%@" with the encoded texts.
    static QByteArray body(const QString &info, const QString &moreInfo, const QString &log);
    // Answers whether the server answered without error.
    static bool send(const QString &info, const QString &log, const QString &moreInfo);
    static bool send(const QString &info, const QString &log, const QString &moreInfo,
                     const QJErrorReportSettings &settings);
};
