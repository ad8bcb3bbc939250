/*
 * Tests QJErrorReport, which form-encodes three texts and posts them to the address in
 * QJErrorReportSettings. body is checked on its own first. send is then run against a local HTTP
 * server. A normal answer must arrive field for field. An error status, or a server that stalls,
 * makes send return false and log a requestError line. An empty address, a non-https address, or
 * plain http without allowPlainHttp sends nothing at all.
 */
#include "kit/QJErrorReport.h"

#include "foundation/QJLog.h"
#include "kit/QJErrorReportSettings.h"
#include "support/QJLocalHttpServer.h"

#include <QElapsedTimer>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// The fields of a form body as a receiving server reads them.
QMap<QString, QString> formFields(const QByteArray &body)
{
    // Splits on '&' and then on the first '='. '+' is turned into a space before percent-decoding,
    // so a literal plus only survives when it was sent as %2B.
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        QByteArray value = pair.mid(equals + 1);
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(pair.left(equals)), QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QJErrorReportSettings localSettings(const QJLocalHttpServer &server)
{
    QJErrorReportSettings settings;
    settings.address = server.url(QStringLiteral("/report"));
    // The local server speaks plain http, so it can only be reached with allowPlainHttp set.
    settings.allowPlainHttp = true;
    return settings;
}

TEST(QJErrorReport, TheBodyHoldsTheThreeFieldsInOrderWithTheirTextsEncoded)
{
    // A space becomes %20, not '+'. '&', '=' and '+' are percent-encoded, so none of them can
    // split or change a field. Non-ASCII text is sent as its percent-encoded UTF-8 bytes.
    EXPECT_EQ(QJErrorReport::body(QStringLiteral("a b"), QStringLiteral("x&y=z+"), QStringLiteral("é€😀")),
              QByteArray("info=a%20b&moreInfo=x%26y%3Dz%2B&log=%C3%A9%E2%82%AC%F0%9F%98%80"));
    // Empty texts still give all three names, each with an empty value.
    EXPECT_EQ(QJErrorReport::body(QString(), QString(), QString()), QByteArray("info=&moreInfo=&log="));
}

TEST(QJErrorReport, AReportArrivesFieldForField)
{
    QJLocalHttpServer server;
    server.answer(QStringLiteral("/report"), {.body = "thanks"});
    const QString info = QStringLiteral("Cairns: Fatal Error: Save: a=b & c+d");
    // The texts hold every character form encoding must escape. They also hold a literal "%41" and
    // "%zz", which must come back as written, not decoded.
    const QString log = QStringLiteral("line one\nligne deux: éàü\n%41 %zz");
    const QString more = QStringLiteral("  spaces, + plus, = equals, & amp  ");
    QJLogCapture capture;
    EXPECT_TRUE(QJErrorReport::send(info, log, more, localSettings(server)));

    EXPECT_EQ(server.postedContentType(QStringLiteral("/report")), QByteArray("application/x-www-form-urlencoded"));
    const auto fields = formFields(server.postedBody(QStringLiteral("/report")));
    // QMap returns its keys sorted, so this checks which names arrived, not their order in the
    // body.
    EXPECT_EQ(fields.keys(), (QStringList{"info", "log", "moreInfo"}));
    EXPECT_EQ(fields.value("info"), info);
    EXPECT_EQ(fields.value("log"), log);
    EXPECT_EQ(fields.value("moreInfo"), more);
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("Connection response: thanks")));
    EXPECT_FALSE(capture.contains(QStringLiteral("requestError")));
}

TEST(QJErrorReport, AFailedAnswerIsLoggedAsARequestError)
{
    QJLocalHttpServer server;
    server.answer(QStringLiteral("/report"), {.status = 500, .body = "broken"});
    QJLogCapture capture;
    EXPECT_FALSE(QJErrorReport::send(QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("m"), localSettings(server)));
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("Connection response: broken")));
    EXPECT_TRUE(capture.contains(QStringLiteral("requestError: ")));
}

TEST(QJErrorReport, AStalledServerEndsAtTheOverallLimit)
{
    QJLocalHttpServer server;
    // The server holds its answer for 20 s while the overall limit is 300 ms. Finishing in under
    // 10 s shows that send stops on its own limit.
    server.answer(QStringLiteral("/report"), {.body = "late", .delayMs = 20000});
    QJErrorReportSettings settings = localSettings(server);
    settings.overallTimeoutMs = 300;
    QJLogCapture capture;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QJErrorReport::send(QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("m"), settings));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("requestError: no answer within 300 ms\n")));
    server.stop();
}

TEST(QJErrorReport, NothingIsSentWithoutAnHttpsAddress)
{
    QJLocalHttpServer server;
    server.answer(QStringLiteral("/report"), {.body = "thanks"});
    struct Case
    {
        QString address;
        bool allowPlainHttp;
        QString logged;
    };
    const Case cases[] = {
        {QString(), true, QStringLiteral("no error-report address was set")},
        {server.url(QStringLiteral("/report")), false, QStringLiteral("is not an https address")},
        {QStringLiteral("file:///tmp/report"), true, QStringLiteral("is not an https address")},
        {QStringLiteral("ftp://127.0.0.1/report"), true, QStringLiteral("is not an https address")},
    };
    for (const Case &c : cases) {
        QJErrorReportSettings settings;
        settings.address = c.address;
        settings.allowPlainHttp = c.allowPlainHttp;
        QJLogCapture capture;
        EXPECT_FALSE(QJErrorReport::send(QStringLiteral("i"), QStringLiteral("l"), QStringLiteral("m"), settings))
            << c.address.toStdString();
        EXPECT_TRUE(capture.contains(c.logged)) << c.address.toStdString();
    }
    // No case reached the server, not even the local http address refused for lacking
    // allowPlainHttp.
    EXPECT_EQ(server.totalRequests(), 0);
    // The shipped default is no address at all.
    EXPECT_TRUE(QJErrorReportSettings::defaults().address.isEmpty());
    EXPECT_FALSE(QJErrorReportSettings::defaults().allowPlainHttp);
}

} // namespace
