/*
 * Builds and drives the shared fatal-error window. sharedInstance makes the instance once. It
 * loads the form through the installed loader or the compiled one and installs a button callback.
 * A display call then fills the outlets, logs the console line and runs the dialog modal. A button
 * click maps the sender's object name to a code and hands all shown texts to the callback. For the
 * Send button that callback sends a report, and for any button it dismisses the window.
 */
#include "editor/views/QJFatalError.h"

#include "ui_FatalErrorWindow.h"

#include "foundation/QJLog.h"
#include "kit/QJErrorReport.h"
#include "kit/QJErrorReportSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QJFatalError::NibLoader &nibLoader()
{
    static QJFatalError::NibLoader loader;
    return loader;
}

// Never destroyed: its window must not outlive the application, and the
// process ends soon after a fatal error anyway.
QJFatalError *&sharedSlot()
{
    static QJFatalError *instance = nullptr;
    return instance;
}

} // namespace

QJFatalError::QJFatalError() = default;

QJFatalError::~QJFatalError()
{
    // The window has no parent, so the instance deletes it; the QPointer reads null if the window
    // is already gone, and deleting null does nothing.
    delete m_window.data();
}

void QJFatalError::setNibLoader(NibLoader loader)
{
    nibLoader() = std::move(loader);
}

bool QJFatalError::loadCompiledNib(QJFatalError &owner)
{
    // Widgets need a widget application; a command-line run has none.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    owner.m_ui = std::make_unique<Ui::FatalErrorWindow>();
    auto *window = new QDialog;
    owner.m_ui->setupUi(window);
    owner.setOutlets(window, owner.m_ui->personalMessage, owner.m_ui->infoTextView, owner.m_ui->moreInfoTextView);
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(owner.m_ui->SendInfo),
                                    static_cast<QAbstractButton *>(owner.m_ui->Cancel)}) {
        // The window is the connection's context, so the connection ends with the window; each
        // click passes its own button as the sender, whose name picks the code.
        QObject::connect(button, &QAbstractButton::clicked, window,
                         [&owner, button] { owner.buttonClicked(button); });
    }
    return true;
}

void QJFatalError::setOutlets(QDialog *window, QLabel *personalMessage, QPlainTextEdit *infoTextView,
                              QPlainTextEdit *moreInfoTextView)
{
    m_window = window;
    m_personalMessage = personalMessage;
    m_infoTextView = infoTextView;
    m_moreInfoTextView = moreInfoTextView;
}

QJFatalError *QJFatalError::sharedInstance()
{
    QJFatalError *&instance = sharedSlot();
    if (instance)
        return instance;
    auto made = std::make_unique<QJFatalError>();
    const NibLoader &loader = nibLoader();
    // An installed loader takes precedence over the compiled form; on failure nothing is stored,
    // so the next call tries again.
    if (!(loader ? loader(*made) : loadCompiledNib(*made))) {
        QJLog::line(QStringLiteral("Could not load the nib file."));
        QJLog::line(QStringLiteral("QJFatalError failed to create sharedInstance."));
        return nullptr;
    }
    QJFatalError *owner = made.get();
    // The callback captures the raw owner; once stored, the instance is never freed, so the
    // pointer stays valid.
    made->setDoOnButtonClick([owner](const QString &, const QString &, const QString &information,
                                     const QString &logMessage, const QString &moreInformation, int code) {
        // The console line is the report's info and the information text its
        // log, as the report's receiver expects.
        if (code == SendInfoButton)
            owner->sendInfo(logMessage, information, moreInformation);
        owner->dismiss();
    });
    // Stored only after loading succeeded and the callback is set.
    instance = made.release();
    return instance;
}

QString QJFatalError::consoleLine(const QString &title, const QString &personalMessage)
{
    return QStringLiteral("Cairns: Fatal Error: %1: %2").arg(title, personalMessage);
}

void QJFatalError::displayFatalAlertWithMessageTitle(const QString &title, const QString &personalMessage,
                                                     const QString &informativeText)
{
    // The console line becomes the log message that a sent report carries.
    fatalAlertWithMessageTitle(title, personalMessage, informativeText, consoleLine(title, personalMessage),
                               [](QJFatalError *error) { error->show(); });
}

void QJFatalError::fatalAlertWithMessageTitle(const QString &title, const QString &personalMessage,
                                              const QString &informativeText, const QString &consoleLog,
                                              const std::function<void(QJFatalError *)> &completion)
{
    QJFatalError *error = sharedInstance();
    // No instance means the failure was already logged; the completion is then not called.
    if (!error)
        return;
    error->fatalAlertWithMessageText(title, personalMessage, informativeText, consoleLog);
    if (completion)
        completion(error);
}

void QJFatalError::fatalAlertWithMessageText(const QString &title, const QString &personalMessage,
                                             const QString &informativeText, const QString &consoleLog)
{
    // Each outlet is checked because a QPointer is null when a loader left it unset or its widget
    // was destroyed.
    if (m_window)
        m_window->setWindowTitle(title);
    if (m_personalMessage)
        m_personalMessage->setText(personalMessage);
    if (m_infoTextView)
        m_infoTextView->setPlainText(informativeText);
    if (m_moreInfoTextView)
        m_moreInfoTextView->setPlainText(QString());
    // A report with nowhere to go is not offered.
    if (auto *send = m_window ? m_window->findChild<QAbstractButton *>(QStringLiteral("SendInfo")) : nullptr)
        send->setVisible(!QJErrorReportSettings::shared().address.isEmpty());
    m_logMessage = consoleLog;
    QJLog::line(consoleLog);
}

void QJFatalError::show()
{
    if (!m_window) {
        QJLog::line(QStringLiteral("QJFatalError tried showing the window without a window to show."));
        return;
    }
    // exec blocks here in a local event loop until dismiss calls done.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->exec();
}

void QJFatalError::dismiss()
{
    if (!m_window) {
        QJLog::line(QStringLiteral("QJFatalError tried dismissing the window without a window to dismiss."));
        return;
    }
    // Ends the modal run (when one is under way) and orders the window out.
    m_window->done(QDialog::Rejected);
    m_window->hide();
}

void QJFatalError::buttonClicked(QObject *sender)
{
    // A null sender gives an empty name, and so the unknown code 0.
    const QString name = sender ? sender->objectName() : QString();
    int code = UnknownButton;
    if (name == QLatin1String("SendInfo")) {
        code = SendInfoButton;
    } else if (name == QLatin1String("Cancel")) {
        code = CancelButton;
    } else {
        const QString described = sender ? QStringLiteral("%1(%2)").arg(QString::fromLatin1(sender->metaObject()->className()), name)
                                         : QStringLiteral("(null)");
        QJLog::line(QStringLiteral("QJFatalError buttonClicked called by unknown sender: %1\n").arg(described));
    }
    if (!m_doOnButtonClick) {
        QJLog::line(QStringLiteral("QJFatalError does not have a doOnButtonClick block to call."));
        return;
    }
    // Unknown senders still reach the callback with code 0, which the callback installed by
    // sharedInstance treats like Cancel: it dismisses without sending.
    m_doOnButtonClick(m_window ? m_window->windowTitle() : QString(),
                      m_personalMessage ? m_personalMessage->text() : QString(),
                      m_infoTextView ? m_infoTextView->toPlainText() : QString(), m_logMessage,
                      m_moreInfoTextView ? m_moreInfoTextView->toPlainText() : QString(), code);
}

void QJFatalError::sendInfo(const QString &info, const QString &log, const QString &moreInfo)
{
    // The arguments pass straight through; the swap of info and log happens in the shared
    // callback.
    QJErrorReport::send(info, log, moreInfo);
}
