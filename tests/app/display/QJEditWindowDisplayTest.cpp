#include "QJEditDisplayLoader.h"
#include "QJEditWindow.h"
#include "QJFrameworkLoader.h"
#include "QJEditWindowWidgets.h"
#include "QJSampleDocument.h"
#include "QJUnwritableSteps.h"
#include "../QJTreeSnapshot.h"
#include "support/QJXTestInput.h"
#include "document/QJFileSteps.h"
#include "document/QJSiteDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The sample document, opened; each test shows a window on it.
class QJEditWindowDisplayTest : public QJSampleDocumentTest
{
protected:
    static bool showWindow(QJEditWindow &window)
    {
        if (!window.resolve())
            return false;
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

TEST_F(QJEditWindowDisplayTest, ShowsEachPageLiveAndSaves)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(showWindow(window));
        auto *pages = window.findChild<QListWidget *>(QStringLiteral("pageList"));
        ASSERT_EQ(pages->count(), 4);
        EXPECT_EQ(pages->item(0)->text(), QStringLiteral("Home"));
        EXPECT_EQ(pages->item(1)->text(), QStringLiteral("About us"));
        EXPECT_EQ(pages->item(2)->text(), QStringLiteral("Raw HTML"));
        EXPECT_EQ(pages->item(3)->text(), QStringLiteral("Pictures"));

        window.selectPage(0);
        QWidget *home = waitForPreview(window, 0);
        ASSERT_NE(home, nullptr);
        window.selectPage(1);
        QWidget *about = waitForPreview(window, 1);
        ASSERT_NE(about, nullptr);
        // Kept on request once the preview has drawn the page: no longer of
        // one colour.
        if (const QString keep = qEnvironmentVariable("CAIRNS_EDIT_SCREENSHOT"); !keep.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const QImage page = about->grab().toImage();
                    for (int y = 0; y < page.height(); ++y) {
                        for (int x = 0; x < page.width(); ++x) {
                            if (page.pixel(x, y) != page.pixel(0, 0))
                                return true;
                        }
                    }
                    return false;
                },
                10000));
            window.grab().toImage().save(keep);
        }

        window.selectPage(0);
        EXPECT_EQ(previewOf(window, 0), home)
            << "a page's editing view is kept";

        EXPECT_TRUE(window.save());
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_TRUE(window.windowTitle().startsWith(QLatin1String("sample")));
    }
    document.close();

    // The saved document opens again with all its pages.
    QJSiteDocument reopened(editDisplayLoader());
    ASSERT_TRUE(reopened.resolve());
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.pages().size(), 4);
    reopened.close();
}

// Edit > Cut, Copy, Paste and Delete reach the focused widget's command of
// that name: here the page's editing surface, through the system clipboard.
TEST_F(QJEditWindowDisplayTest, TheEditMenuCopiesPastesAndDeletesBlocks)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(0);
        QWidget *preview = waitForPreview(window, 0);
        ASSERT_NE(preview, nullptr);
        QWidget *surface = nullptr;
        for (auto *widget : preview->findChildren<QWidget *>()) {
            if (widget->inherits("QJWebControlView"))
                surface = widget;
        }
        ASSERT_NE(surface, nullptr);
        // Without a window manager the window is activated here.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The page's first panel lies under this point once the layout is
        // reported, which the window does not show: click until Copy offers
        // the block the click selected.
        const auto offersABlock = [&] {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(400, 100));
            if (!QTest::qWaitFor([&] { return surface->hasFocus(); }, 5000))
                return false;
            QApplication::clipboard()->clear();
            menuAction(window, QStringLiteral("&Copy"))->trigger();
            const QMimeData *offered = QApplication::clipboard()->mimeData();
            return offered && offered->hasFormat(QStringLiteral("application/x-qjcairns-node-archive"));
        };
        ASSERT_TRUE(QTest::qWaitFor(offersABlock, 20000));

        menuAction(window, QStringLiteral("&Paste"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isWindowModified(); }, 5000));
        QAction *undo = menuAction(window, QStringLiteral("Undo Layout Addition"));
        ASSERT_NE(undo, nullptr);
        EXPECT_TRUE(undo->isEnabled());

        menuAction(window, QStringLiteral("&Delete"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return menuAction(window, QStringLiteral("Undo Layout Remove")); }, 5000));
        EXPECT_FALSE(QJEditWindow::sendEditCommand("noSuchCommand"));
    }
    document.close();
}

// A text widget with an edit history of its own, reporting it as the
// in-place text editor does.
class HistoryEdit : public QTextEdit
{
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;
    Q_INVOKABLE bool canUndo() const { return document()->isUndoAvailable(); }
    Q_INVOKABLE bool canRedo() const { return document()->isRedoAvailable(); }
};

// Edit > Undo and Redo reach the focused editor's own history while it has a
// step to take, and the document's otherwise.
TEST_F(QJEditWindowDisplayTest, UndoReachesTheFocusedEditorsHistoryFirst)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(0);
        ASSERT_NE(waitForPreview(window, 0), nullptr);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto *editor = new HistoryEdit(&window);
        editor->setGeometry(10, 40, 200, 60);
        editor->show();
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
        QAction *plainUndo = menuAction(window, QStringLiteral("Undo"));
        ASSERT_NE(plainUndo, nullptr);
        EXPECT_FALSE(plainUndo->isEnabled()) << "nothing to undo anywhere";

        QTest::keyClicks(editor, QStringLiteral("typed"));
        QMenu *edit = plainUndo->associatedObjects().isEmpty() ? nullptr
                                                               : qobject_cast<QMenu *>(plainUndo->associatedObjects().first());
        ASSERT_NE(edit, nullptr);
        emit edit->aboutToShow();
        QAction *undo = menuAction(window, QStringLiteral("Undo Typing"));
        ASSERT_NE(undo, nullptr);
        EXPECT_TRUE(undo->isEnabled());
        undo->trigger();
        EXPECT_EQ(editor->toPlainText(), QString());
        EXPECT_FALSE(window.isWindowModified()) << "the document's history is untouched";
        QAction *redo = menuAction(window, QStringLiteral("Redo Typing"));
        ASSERT_NE(redo, nullptr);
        redo->trigger();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("typed"));
    }
    document.close();
}

// One step: the test's positions are local to a window that moves with the drag.
void drag(QWidget *view, QPoint from, QPoint to)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

TEST_F(QJEditWindowDisplayTest, LibrariesOpenTearOffAndCloseAndTheSideViewSlides)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        window.setGeometry(40, 40, 1200, 800);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(0);
        ASSERT_NE(waitForPreview(window, 0), nullptr);
        QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost0"));
        QWidget *surface = childOfClass(host, "QJWebControlView");
        ASSERT_NE(surface, nullptr);

        // The blocks button opens its library under it.
        auto *blocksButton = host->findChild<QToolButton *>(QStringLiteral("cairnsPopoverButton"));
        QTest::mouseClick(blocksButton, Qt::LeftButton);
        QWidget *blocks = shownWindowTitled(QStringLiteral("Cairn Elements"));
        ASSERT_NE(blocks, nullptr);
        const QRect button(blocksButton->mapToGlobal(QPoint(0, 0)), blocksButton->size());
        EXPECT_NEAR(blocks->geometry().center().x(), button.center().x(), 1);
        EXPECT_NEAR(blocks->geometry().top(), button.center().y() + 35, 1);

        // T and M over the page switch libraries; Escape on a popover closes it.
        QTest::keyClick(surface, Qt::Key_T);
        QWidget *templates = shownWindowTitled(QStringLiteral("Cairn Templates"));
        ASSERT_NE(templates, nullptr);
        EXPECT_FALSE(blocks->isVisible());
        QTest::keyClick(surface, Qt::Key_M);
        QWidget *media = shownWindowTitled(QStringLiteral("Cairn Media"));
        ASSERT_NE(media, nullptr);
        QTest::keyClick(childOfClass(media, "QJPopoverPointView"), Qt::Key_Escape);
        EXPECT_FALSE(media->isVisible());

        // Torn off by its chrome, made shorter by its bottom edge, closed with "Done".
        QTest::keyClick(surface, Qt::Key_S);
        ASSERT_TRUE(blocks->isVisible());
        QWidget *chrome = childOfClass(blocks, "QJPopoverPointView");
        const QRect before = blocks->geometry();
        drag(chrome, QPoint(before.width() / 2, 30), QPoint(before.width() / 2 + 60, 50));
        EXPECT_EQ(blocks->geometry().topLeft(), before.topLeft() + QPoint(60, 20));
        const int bottom = blocks->height() - 20;
        drag(chrome, QPoint(100, bottom), QPoint(100, bottom - 100));
        EXPECT_EQ(blocks->height(), before.height() - 100);
        EXPECT_EQ(blocks->geometry().top(), before.top() + 20) << "the top edge stays";
        QTest::keyClick(surface, Qt::Key_T);
        EXPECT_TRUE(blocks->isVisible()) << "a torn-off library stays open";
        QPushButton *done = nullptr;
        for (auto *candidate : blocks->findChildren<QPushButton *>()) {
            if (candidate->text() == QLatin1String("Done"))
                done = candidate;
        }
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([done] { return done->isVisible(); })) << "shown from the next drawing on";
        QTest::mouseClick(done, Qt::LeftButton);
        EXPECT_FALSE(blocks->isVisible());
        QTest::keyClick(surface, Qt::Key_Escape);
        if (const QString keep = qEnvironmentVariable("CAIRNS_EDIT_POPOVER_SCREENSHOT"); !keep.isEmpty())
            templates->grab().save(keep);
        QTest::keyClick(childOfClass(templates, "QJPopoverPointView"), Qt::Key_Escape);
        EXPECT_FALSE(templates->isVisible());

        // I shows and hides the side view.
        QWidget *side = host->findChild<QWidget *>(QStringLiteral("sideView"));
        ASSERT_NE(side, nullptr);
        // The slides are animated: wait for where they end, not for a fixed time,
        // which a loaded machine overruns.
        QTest::keyClick(surface, Qt::Key_I);
        EXPECT_TRUE(side->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([side] { return side->geometry().right() == side->parentWidget()->width() - 1; }, 5000))
            << "slid in to the right edge; at " << side->geometry().right();
        QTest::keyClick(surface, Qt::Key_I);
        EXPECT_TRUE(QTest::qWaitFor([side] { return !side->isVisible(); }, 5000));

        // 1, 2 and 3 move the view-mode switch's knob.
        QWidget *knob = childOfClass(host->findChild<QWidget *>(QStringLiteral("viewModeSlide")), "QJSlideTab");
        ASSERT_NE(knob, nullptr);
        const struct
        {
            Qt::Key key;
            int x;
        } modes[] = {{Qt::Key_3, 80}, {Qt::Key_1, 0}, {Qt::Key_2, 40}};
        for (const auto &mode : modes) {
            QTest::keyClick(surface, mode.key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return knob->x() == mode.x; }, 5000)) << "knob at " << knob->x();
        }
        if (const QString keep = qEnvironmentVariable("CAIRNS_EDIT_CHROME_SCREENSHOT"); !keep.isEmpty())
            window.grab().save(keep);
    }
    document.close();
}

// The modal window shown next, once it is up: its texts, then Cancel.
struct ShownFatalError
{
    QString title;
    QString personalMessage;
    QString information;
    bool modal = false;
    // The message is wrapped to the window's width, never scrolled.
    bool messageWhole = false;
    bool reportOffered = false;
};

void cancelFatalErrorWhenShown(ShownFatalError &shown)
{
    QTimer::singleShot(50, [&shown] {
        QWidget *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 20000);
        if (!dialog)
            return;
        shown.modal = dialog->isModal() && dialog->windowModality() == Qt::ApplicationModal;
        shown.title = dialog->windowTitle();
        const auto *message = dialog->findChild<QLabel *>(QStringLiteral("personalMessage"));
        shown.personalMessage = message->text();
        shown.messageWhole = message->wordWrap() && message->height() >= message->heightForWidth(message->width())
                             && dialog->rect().contains(QRect(message->mapTo(dialog, QPoint()), message->size()));
        shown.reportOffered = dialog->findChild<QPushButton *>(QStringLiteral("SendInfo"))->isVisible();
        if (const QString keep = qEnvironmentVariable("CAIRNS_FATAL_ERROR_SCREENSHOT"); !keep.isEmpty())
            dialog->grab().save(keep);
        shown.information = dialog->findChild<QPlainTextEdit *>(QStringLiteral("infoTextView"))->toPlainText();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Cancel")), Qt::LeftButton);
    });
}

TEST_F(QJEditWindowDisplayTest, AFailedSaveShowsTheFatalErrorWindowAndLeavesTheDocumentAsItWas)
{
    const auto before = QJTreeSnapshot::take(path);
    const qsizetype pageCount = document.pages().size();
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(1);
        ASSERT_NE(waitForPreview(window, 1), nullptr);
        document.setFileSteps(std::make_shared<QJUnwritableSteps>());
        ShownFatalError shown;
        cancelFatalErrorWhenShown(shown);
        EXPECT_FALSE(window.save());
        EXPECT_TRUE(shown.modal);
        EXPECT_EQ(shown.title, QStringLiteral("The document could not be saved"));
        EXPECT_TRUE(shown.personalMessage.contains(QStringLiteral("Permission denied"))) << shown.personalMessage.toStdString();
        EXPECT_TRUE(shown.personalMessage.contains(
            QStringLiteral("The document on disk is untouched, and your edits are still open in this window.")));
        EXPECT_TRUE(shown.messageWhole);
        EXPECT_FALSE(shown.reportOffered) << "this build has no report address";
        EXPECT_EQ(shown.information,
                  document.report(document.pages().at(1), false, true).value(QStringLiteral("log")).toString());
        EXPECT_FALSE(shown.information.isEmpty());
        EXPECT_EQ(document.pages().size(), pageCount) << "the document stays open";
    }
    document.close();
    EXPECT_EQ(QJTreeSnapshot::take(path), before);
}

TEST_F(QJEditWindowDisplayTest, TheHelpMenuOffersTheDeveloperWindowWhileTheDeveloperToolsAreOn)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(0);
        ASSERT_NE(waitForPreview(window, 0), nullptr);
        QWidget *surface = childOfClass(window.findChild<QWidget *>(QStringLiteral("editorHost0")), "QJWebControlView");
        ASSERT_NE(surface, nullptr);
        EXPECT_NE(menuAction(window, QStringLiteral("Help")), nullptr);
        QAction *developer = menuAction(window, QStringLiteral("Developer Window"));
        ASSERT_NE(developer, nullptr);
        auto *help = qobject_cast<QMenu *>(developer->parent());
        ASSERT_NE(help, nullptr);
        emit help->aboutToShow();
        EXPECT_FALSE(developer->isVisible());

        // D turns the developer tools on: the item shows and opens the window.
        QTest::keyClick(surface, Qt::Key_D);
        emit help->aboutToShow();
        EXPECT_TRUE(developer->isVisible());
        developer->trigger();
        QWidget *devWindow = shownWindowTitled(QStringLiteral("Developer Window"));
        ASSERT_NE(devWindow, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(devWindow));
        devWindow->close();

        QTest::keyClick(surface, Qt::Key_D);
        emit help->aboutToShow();
        EXPECT_FALSE(developer->isVisible());
    }
    document.close();
}

// A page opens in the window and a click on one of its blocks selects it: the
// preview draws the selection's frame. (The 32-bit test leg runs this one as
// its smoke test of the editor.)
TEST_F(QJEditWindowDisplayTest, AClickInAShownPageSelectsABlock)
{
    QJEditWindow window(editDisplayLoader(), document);
    ASSERT_TRUE(showWindow(window));
    window.selectPage(0);
    QWidget *preview = waitForPreview(window, 0);
    ASSERT_NE(preview, nullptr);
    QWidget *surface = childOfClass(preview, "QJWebControlView");
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(selectionFramePixels(window), 0) << "nothing is selected before the click";
    // Clicked through the X server, as a person clicks: the server hands the
    // click to the widget the window shows under the pointer. The page's
    // first panel lies under this point once the layout is reported, which
    // the window does not show: click again until a click lands on the
    // reported layout, each time giving the frame a while to draw.
    QJXTestInput input;
    ASSERT_TRUE(input.isAvailable()) << "the X server offers no test extension";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            input.click(surface->mapToGlobal(QPoint(400, 100)));
            return QTest::qWaitFor([&] { return selectionFramePixels(window) > 0; }, 2000);
        },
        30000))
        << "no click drew a selection frame";
}

// The side panel's controls that lie past the right edge of the part of the
// panel shown, by their names.
QStringList controlsPastThePanel(QWidget *side)
{
    QStringList past;
    for (auto *scroll : side->findChildren<QScrollArea *>()) {
        QWidget *shown = scroll->viewport();
        for (auto *control : shown->findChildren<QWidget *>()) {
            const bool isControl = control->inherits("QAbstractButton") || control->inherits("QComboBox")
                                   || control->inherits("QLineEdit") || control->inherits("QAbstractSpinBox")
                                   || control->inherits("QAbstractSlider") || control->inherits("QLabel");
            if (!isControl || !control->isVisibleTo(shown) || control->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            const int right = control->mapTo(shown, QPoint(control->width(), 0)).x();
            if (right > shown->width())
                past << QStringLiteral("%1 %2 to %3 of %4")
                            .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                            .arg(right)
                            .arg(shown->width());
        }
    }
    return past;
}

// The side panel, showing a panel's rows, fits the window at its smallest
// width and at its default one: every row's controls lie inside the panel.
TEST_F(QJEditWindowDisplayTest, TheSidePanelsRowsFitThePanelAtEveryWidth)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        window.setGeometry(40, 40, 1200, 800);
        ASSERT_TRUE(showWindow(window));
        window.selectPage(0);
        QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost0"));
        ASSERT_NE(waitForPreview(window, 0), nullptr);
        QWidget *surface = childOfClass(host, "QJWebControlView");
        // The first panel, whose rows outgrow the panel's height; Tab selects
        // it once the preview's layout is reported.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QTest::keyClick(surface, Qt::Key_Tab);
            return QTest::qWaitFor([&] { return selectionFramePixels(window) > 0; }, 500);
        }, 10000));
        QTest::keyClick(surface, Qt::Key_I);
        QWidget *side = host->findChild<QWidget *>(QStringLiteral("sideView"));
        ASSERT_NE(side, nullptr);
        const struct
        {
            const char *name;
            int width;
        } widths[] = {{"smallest", 0}, {"default", 1200}};
        for (const auto &w : widths) {
            SCOPED_TRACE(w.name);
            window.resize(w.width, 800);
            const int expected = qMax(w.width, window.minimumSizeHint().width());
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return window.width() == expected && side->isVisible()
                       && side->geometry().right() == side->parentWidget()->width() - 1
                       && !side->findChildren<QScrollArea *>().isEmpty()
                       && side->findChildren<QScrollArea *>().first()->verticalScrollBar()->isVisible();
            }, 10000)) << "window " << window.width() << " wide";
            EXPECT_LE(side->mapTo(&window, QPoint(side->width(), 0)).x(), window.width());
            const QStringList past = controlsPastThePanel(side);
            EXPECT_TRUE(past.isEmpty()) << "at " << window.width() << ": " << past.join(QLatin1String(", ")).toStdString();
            if (const QString keep = qEnvironmentVariable("CAIRNS_SIDE_PANEL_SCREENSHOTS"); !keep.isEmpty())
                window.grab().save(QStringLiteral("%1/side-panel-%2.png").arg(keep, QLatin1String(w.name)));
        }
    }
    document.close();
}

} // namespace

#include "QJEditWindowDisplayTest.moc"
