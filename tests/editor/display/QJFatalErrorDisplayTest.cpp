/*
 * Checks the fatal-error alert end to end by pointing the shared error-report settings at a local
 * HTTP server and then opening the alert. A zero-delay timer callback finds the modal window,
 * types into its more-info field and presses Send. After the blocking display call returns, the
 * test checks that the window was application-modal and exposed, and that it has closed. It also
 * checks that one request reached /report carrying the info, log and moreInfo fields. The shared
 * settings are reset to defaults at the end.
 */
#include "editor/views/QJFatalError.h"

#include "kit/QJErrorReportSettings.h"
#include "support/QJLocalHttpServer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

TEST(QJFatalErrorDisplay, TheWindowRunsModalAndSendInfoPostsTheReport)
{
    QJLocalHttpServer server;
    server.answer(QStringLiteral("/report"), {.body = "thanks"});
    QJErrorReportSettings settings;
    settings.address = server.url(QStringLiteral("/report"));
    settings.allowPlainHttp = true;
    QJErrorReportSettings::setShared(settings);

    bool modal = false;
    bool exposed = false;
    // The display call blocks, so this callback only runs once the alert's modal event loop is
    // spinning.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 20000);
        // After the 20-second wait runs out, modal and exposed stay false and the checks below
        // fail.
        if (!dialog)
            return;
        modal = dialog->windowModality() == Qt::ApplicationModal;
        exposed = QTest::qWaitForWindowExposed(dialog);
        QTest::keyClicks(dialog->findChild<QWidget *>(QStringLiteral("moreInfoTextView")), QStringLiteral("it broke"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SendInfo")), Qt::LeftButton);
    });
    // Returns only once the window was dismissed.
    QJFatalError::displayFatalAlertWithMessageTitle(QStringLiteral("Open"), QStringLiteral("damaged page"),
                                                    QStringLiteral("the page's log"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(exposed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(server.requests(QStringLiteral("/report")), 1);
    // The body is read as a URL-encoded form, and FullyDecoded turns escapes such as %20 back into
    // characters.
    const QUrlQuery fields(QString::fromLatin1(server.postedBody(QStringLiteral("/report"))));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("info"), QUrl::FullyDecoded),
              QStringLiteral("Cairns: Fatal Error: Open: damaged page"));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("log"), QUrl::FullyDecoded), QStringLiteral("the page's log"));
    EXPECT_EQ(fields.queryItemValue(QStringLiteral("moreInfo"), QUrl::FullyDecoded), QStringLiteral("it broke"));
    QJErrorReportSettings::setShared(QJErrorReportSettings::defaults());
}

} // namespace
