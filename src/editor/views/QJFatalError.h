#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class FatalErrorWindow;
}

// The fatal-error window the host program shows: the title, a short personal
// message (wrapped, whole), an information text (a log, say) and a field where
// the user may add more, with "Send Report" (only when the build has a report
// address) and "Cancel". Sending posts the report
// (QJErrorReport) and closes the window. One shared instance, made on first
// request; each display refills it. Every missing outlet or callback is
// logged and the operation stops. Main thread, with a widget application.
class QJFatalError
{
public:
    enum ButtonCode { UnknownButton = 0, SendInfoButton = 1, CancelButton = 2 };
    using ButtonCallback = std::function<void(const QString &title, const QString &personalMessage,
                                              const QString &information, const QString &logMessage,
                                              const QString &moreInformation, int code)>;
    // Loads the form into a new instance, setting its outlets; false when it
    // cannot.
    using NibLoader = std::function<bool(QJFatalError &owner)>;

    // An instance without a form or callback (sharedInstance loads both).
    QJFatalError();
    ~QJFatalError();
    QJFatalError(const QJFatalError &) = delete;
    QJFatalError &operator=(const QJFatalError &) = delete;

    static QString nibName() { return QStringLiteral("FatalErrorWindow"); }
    // The shared instance; none (logged) when it cannot be made, in which
    // case the next request tries again.
    static QJFatalError *sharedInstance();
    // Replaces how the form is loaded (tests); an empty function restores the
    // compiled form.
    static void setNibLoader(NibLoader loader);

    // Writes the console line, fills the shared window and runs it modal
    // until it is dismissed.
    static void displayFatalAlertWithMessageTitle(const QString &title, const QString &personalMessage,
                                                  const QString &informativeText);
    // Fills the shared window and calls the completion with the instance.
    static void fatalAlertWithMessageTitle(const QString &title, const QString &personalMessage,
                                           const QString &informativeText, const QString &consoleLog,
                                           const std::function<void(QJFatalError *)> &completion);
    // "Cairns: Fatal Error: <title>: <personal message>".
    static QString consoleLine(const QString &title, const QString &personalMessage);

    void fatalAlertWithMessageText(const QString &title, const QString &personalMessage,
                                   const QString &informativeText, const QString &consoleLog);
    // Runs the window application-modal until dismissed.
    void show();
    void dismiss();
    // The window's buttons: "SendInfo" is 1, "Cancel" 2, any other sender 0.
    void buttonClicked(QObject *sender);
    void sendInfo(const QString &info, const QString &log, const QString &moreInfo);

    // Outlets (none when the form was not loaded) and state.
    QDialog *window() const { return m_window; }
    QLabel *personalMessage() const { return m_personalMessage; }
    QPlainTextEdit *infoTextView() const { return m_infoTextView; }
    QPlainTextEdit *moreInfoTextView() const { return m_moreInfoTextView; }
    void setOutlets(QDialog *window, QLabel *personalMessage, QPlainTextEdit *infoTextView,
                    QPlainTextEdit *moreInfoTextView);
    QString logMessage() const { return m_logMessage; }
    void setDoOnButtonClick(ButtonCallback callback) { m_doOnButtonClick = std::move(callback); }

private:
    static bool loadCompiledNib(QJFatalError &owner);

    std::unique_ptr<Ui::FatalErrorWindow> m_ui;
    QPointer<QDialog> m_window;
    QPointer<QLabel> m_personalMessage;
    QPointer<QPlainTextEdit> m_infoTextView;
    QPointer<QPlainTextEdit> m_moreInfoTextView;
    QString m_logMessage;
    ButtonCallback m_doOnButtonClick;
};
