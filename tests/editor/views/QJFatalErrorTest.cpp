/*
 * Tests the fatal error alert. Its shared instance is made on demand through a replaceable nib
 * loader. The alert is filled with a title, message, information and a console line, and its
 * buttons either send a report to the configured address or just dismiss the window. Before each
 * test the fixture points the shared report settings at a local HTTP server, and afterwards it
 * restores the defaults, so sends can be counted and inspected. The making test must run first
 * because an instance, once made, is kept.
 */
#include "editor/views/QJFatalError.h"

#include "foundation/QJLog.h"
#include "kit/QJErrorReportSettings.h"
#include "support/QJLocalHttpServer.h"

#include <QAbstractButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// First in the file: the shared instance, once made, is kept for the process.
TEST(QJFatalErrorMaking, AFailedMakingIsLoggedAndTriedAgainOnTheNextRequest)
{
    int attempts = 0;
    // The loader returns false, so each request fails, logs two lines and keeps no instance.
    QJFatalError::setNibLoader([&](QJFatalError &) {
        ++attempts;
        return false;
    });
    QJLogCapture capture;
    EXPECT_EQ(QJFatalError::sharedInstance(), nullptr);
    EXPECT_EQ(QJFatalError::sharedInstance(), nullptr);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(capture.lines(), (QStringList{"Could not load the nib file.", "QJFatalError failed to create sharedInstance.",
                                            "Could not load the nib file.", "QJFatalError failed to create sharedInstance."}));
    // Nothing to show: the display logs nothing more and returns.
    QJFatalError::displayFatalAlertWithMessageTitle(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("I"));
    EXPECT_EQ(capture.lines().size(), 6);
    // Clearing the loader restores the normal making, which succeeds and yields a window.
    QJFatalError::setNibLoader({});
    QJFatalError *made = QJFatalError::sharedInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->window(), nullptr);
    // Once made, later requests return the same instance.
    EXPECT_EQ(QJFatalError::sharedInstance(), made);
}

class QJFatalErrorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The server answers /report with a body, and allowPlainHttp lets the report go to the
        // local server's address.
        server.answer(QStringLiteral("/report"), {.body = "thanks"});
        QJErrorReportSettings settings;
        settings.address = server.url(QStringLiteral("/report"));
        settings.allowPlainHttp = true;
        QJErrorReportSettings::setShared(settings);
    }
    // Resets the shared settings so no other test sends reports to this server.
    void TearDown() override { QJErrorReportSettings::setShared(QJErrorReportSettings::defaults()); }

    // Fills the shared alert and captures the instance the callback receives. The callback has run
    // by the time the call returns, as the check right after it requires.
    static QJFatalError &filled()
    {
        QJFatalError *error = nullptr;
        QJFatalError::fatalAlertWithMessageTitle(
            QStringLiteral("Save"), QStringLiteral("QJSandwichException"), QStringLiteral("the log"),
            QJFatalError::consoleLine(QStringLiteral("Save"), QStringLiteral("QJSandwichException")),
            [&](QJFatalError *shown) { error = shown; });
        EXPECT_NE(error, nullptr);
        return *error;
    }

    // Buttons are looked up by object name inside the alert's window.
    QAbstractButton *button(QJFatalError &error, const char *name)
    {
        return error.window()->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    QJLocalHttpServer server;
};

TEST_F(QJFatalErrorTest, FillingSetsEveryOutletAndEmptiesTheAddedText)
{
    QJFatalError *shared = QJFatalError::sharedInstance();
    ASSERT_NE(shared, nullptr);
    // Text left in the added-information view from an earlier use must be emptied by filling.
    shared->moreInfoTextView()->setPlainText(QStringLiteral("from last time"));
    QJLogCapture capture;
    QJFatalError &error = filled();
    EXPECT_EQ(&error, shared);
    EXPECT_EQ(error.window()->windowTitle(), QStringLiteral("Save"));
    EXPECT_EQ(error.personalMessage()->text(), QStringLiteral("QJSandwichException"));
    EXPECT_EQ(error.infoTextView()->toPlainText(), QStringLiteral("the log"));
    EXPECT_EQ(error.moreInfoTextView()->toPlainText(), QString());
    // The log message is the console line, and filling logs it exactly once.
    EXPECT_EQ(error.logMessage(), QStringLiteral("Cairns: Fatal Error: Save: QJSandwichException"));
    EXPECT_EQ(capture.lines(), (QStringList{"Cairns: Fatal Error: Save: QJSandwichException"}));
    EXPECT_EQ(QJFatalError::nibName(), QStringLiteral("FatalErrorWindow"));
}

TEST_F(QJFatalErrorTest, SendInfoPostsTheConsoleLineAsInfoAndTheInformationAsLog)
{
    QJFatalError &error = filled();
    error.window()->show();
    error.moreInfoTextView()->setPlainText(QStringLiteral("I clicked Save & then = +"));
    // Sending hides the window and makes exactly one POST to the report address.
    button(error, "SendInfo")->click();
    EXPECT_FALSE(error.window()->isVisible());
    ASSERT_EQ(server.requests(QStringLiteral("/report")), 1);
    // The body is read as form fields and fully decoded, so the &, = and + in the added text must
    // come back intact.
    const QUrlQuery fields(QString::fromLatin1(server.postedBody(QStringLiteral("/report"))));
    const auto field = [&](const char *name) { return fields.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    EXPECT_EQ(field("info"), QStringLiteral("Cairns: Fatal Error: Save: QJSandwichException"));
    EXPECT_EQ(field("log"), QStringLiteral("the log"));
    EXPECT_EQ(field("moreInfo"), QStringLiteral("I clicked Save & then = +"));
}

TEST_F(QJFatalErrorTest, CancelAndAnUnknownSenderDismissWithoutSending)
{
    QJFatalError &error = filled();
    error.window()->show();
    button(error, "Cancel")->click();
    EXPECT_FALSE(error.window()->isVisible());

    error.window()->show();
    QObject stranger;
    stranger.setObjectName(QStringLiteral("Help"));
    QJLogCapture capture;
    // An object that is none of the buttons is logged with its name, and the window is still
    // dismissed.
    error.buttonClicked(&stranger);
    EXPECT_EQ(capture.lines(), (QStringList{"QJFatalError buttonClicked called by unknown sender: QObject(Help)\n"}));
    EXPECT_FALSE(error.window()->isVisible());
    // Neither dismissal sent anything to the server.
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(QJFatalErrorTest, MissingOutletsAndCallbackAreLoggedAndNothingElseHappens)
{
    // A bare alert has no window, outlets or callback. Filling it logs only its console line, and
    // show, dismiss and a click each log one complaint, in that order.
    QJFatalError bare;
    QJLogCapture capture;
    bare.fatalAlertWithMessageText(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("I"), QStringLiteral("line"));
    bare.show();
    bare.dismiss();
    QObject cancel;
    cancel.setObjectName(QStringLiteral("Cancel"));
    bare.buttonClicked(&cancel);
    EXPECT_EQ(capture.lines(), (QStringList{"line", "QJFatalError tried showing the window without a window to show.",
                                            "QJFatalError tried dismissing the window without a window to dismiss.",
                                            "QJFatalError does not have a doOnButtonClick block to call."}));
    EXPECT_EQ(server.totalRequests(), 0);
}

} // namespace
