#include "QJEditDisplayLoader.h"
#include "QJEditWindow.h"
#include "QJEditWindowWidgets.h"
#include "QJSampleDocument.h"
#include "QJUnwritableSteps.h"
#include "support/QJXTestInput.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What has the keyboard focus, for a failure's message.
std::string focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? std::string(focus->metaObject()->className()) + " " + focus->objectName().toStdString() : "nothing";
}

// The window as `cairns edit` opens it, shown on its first page, with the
// keys and clicks sent through the X server as a person sends them.
class QJEditKeysDisplayTest : public QJSampleDocumentTest
{
protected:
    void SetUp() override
    {
        QJSampleDocumentTest::SetUp();
        ASSERT_TRUE(input.isAvailable()) << "the X server offers no test extension";
    }

    bool open(QJEditWindow &window)
    {
        window.setGeometry(40, 40, 1200, 800);
        if (!window.resolve())
            return false;
        window.show();
        window.selectPage(0);
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Without a window manager nothing else activates the window.
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window) && waitForPreview(window, 0);
    }

    QJXTestInput input;
};

TEST_F(QJEditKeysDisplayTest, ThePageHasTheKeysFromTheStartAndTheListOnceClickedInto)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(open(window));
        QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost0"));
        QWidget *side = host->findChild<QWidget *>(QStringLiteral("sideView"));
        auto *pages = window.findChild<QListWidget *>(QStringLiteral("pageList"));

        input.keyClick(XK_i);
        EXPECT_TRUE(QTest::qWaitFor([side] { return side->isVisible(); }, 5000))
            << "I over the page did not show the side view; the focus is in " << focusName();
        // Down goes to the page too, not to the next page in the list: once
        // the I after it hid the side view again, the list has not moved.
        input.keyClick(XK_Down);
        input.keyClick(XK_i);
        EXPECT_TRUE(QTest::qWaitFor([side] { return !side->isVisible(); }, 5000)) << focusName();
        EXPECT_EQ(pages->currentRow(), 0);

        // Clicked into, the list keeps its own keys.
        const QRect about = pages->visualItemRect(pages->item(1));
        input.click(pages->viewport()->mapToGlobal(about.center()));
        ASSERT_TRUE(QTest::qWaitFor([pages] { return pages->currentRow() == 1; }, 5000));
        input.keyClick(XK_Down);
        EXPECT_TRUE(QTest::qWaitFor([pages] { return pages->currentRow() == 2; }, 5000))
            << "Down in the list did not go to the next page; the focus is in " << focusName();
    }
    document.close();
}

TEST_F(QJEditKeysDisplayTest, TabAndBacktabMoveTheSelectionAndLeaveTheFocusOnThePage)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(open(window));
        QWidget *surface = childOfClass(window.findChild<QWidget *>(QStringLiteral("editorHost0")), "QJWebControlView");
        // Given the keys whatever the window does when it opens.
        surface->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([surface] { return surface->hasFocus(); }, 5000)) << focusName();

        input.keyClick(XK_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return selectionFramePixels(window) > 0; }, 5000))
            << "Tab selected no block; the focus is in " << focusName();
        EXPECT_TRUE(surface->hasFocus()) << "Tab moved the focus to " << focusName();
        input.keyClick(XK_Tab, {XK_Shift_L});
        input.keyClick(XK_i);
        QWidget *side = window.findChild<QWidget *>(QStringLiteral("sideView"));
        EXPECT_TRUE(QTest::qWaitFor([side] { return side->isVisible(); }, 5000))
            << "Backtab moved the focus to " << focusName();
    }
    document.close();
}

// The text field of the inspector's row with that title; none while not shown.
QLineEdit *inspectorField(QWidget *host, const QString &title)
{
    for (auto *label : host->findChildren<QLabel *>(QStringLiteral("titleLabel"))) {
        if (label->text() == title && label->isVisible())
            return label->parentWidget()->findChild<QLineEdit *>(QStringLiteral("textField"));
    }
    return nullptr;
}

// Ctrl+Z in a field of the inspector takes the field's own typing back first,
// then the document's last change, as Edit > Undo does.
TEST_F(QJEditKeysDisplayTest, UndoKeysReachTheDocumentFromAnInspectorField)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(open(window));
        QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost0"));
        // Tab selects the page's first block, a panel with a heading.
        childOfClass(host, "QJWebControlView")->setFocus();
        input.keyClick(XK_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return selectionFramePixels(window) > 0; }, 5000)) << focusName();
        input.keyClick(XK_i);
        // Found afresh each time: the inspector may build its rows again.
        const auto heading = [host]() -> QString {
            const QLineEdit *field = inspectorField(host, QStringLiteral("Heading"));
            return field ? field->text() : QStringLiteral("(no field)");
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return inspectorField(host, QStringLiteral("Heading")); }, 5000));
        QWidget *side = host->findChild<QWidget *>(QStringLiteral("sideView"));
        ASSERT_TRUE(QTest::qWaitFor([side] { return side->geometry().right() == side->parentWidget()->width() - 1; }, 5000));
        const QString before = heading();
        QLineEdit *field = inspectorField(host, QStringLiteral("Heading"));
        // Scrolled to, as the user scrolls the side panel down to it.
        for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(parent))
                scroll->ensureWidgetVisible(field);
        }
        input.click(field->mapToGlobal(field->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 5000)) << focusName();

        input.keyClick(XK_a, {XK_Control_L});
        for (const xcb_keysym_t key : {XK_n, XK_e, XK_w})
            input.keyClick(key);
        input.keyClick(XK_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isWindowModified(); }, 5000)) << heading().toStdString();
        EXPECT_NE(menuAction(window, QStringLiteral("Undo Heading Change")), nullptr);

        // Typed and not yet taken: the field's own step.
        input.keyClick(XK_x);
        ASSERT_TRUE(QTest::qWaitFor([&] { return heading() == QLatin1String("newx"); }, 5000)) << heading().toStdString();
        input.keyClick(XK_z, {XK_Control_L});
        EXPECT_TRUE(QTest::qWaitFor([&] { return heading() == QLatin1String("new"); }, 5000)) << heading().toStdString();
        EXPECT_TRUE(window.isWindowModified());
        // Then the document's.
        input.keyClick(XK_z, {XK_Control_L});
        EXPECT_TRUE(QTest::qWaitFor([&] { return heading() == before; }, 5000)) << heading().toStdString();
        EXPECT_NE(menuAction(window, QStringLiteral("Redo Heading Change")), nullptr);
    }
    document.close();
}

// A modal window gives the keys back to where they were when it closes: here
// the fatal-error window of a failed save, closed with Escape.
TEST_F(QJEditKeysDisplayTest, KeysReachThePageAgainAfterTheFatalErrorWindowCloses)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        ASSERT_TRUE(open(window));
        QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost0"));
        QWidget *surface = childOfClass(host, "QJWebControlView");
        // Given the keys whatever the window does when it opens.
        surface->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([surface] { return surface->hasFocus(); }, 5000)) << focusName();
        document.setFileSteps(std::make_shared<QJUnwritableSteps>());
        bool cancelled = false;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 20000)
                || !QTest::qWaitForWindowExposed(dialog))
                return;
            // Closed with Escape, the pointer off every window: nothing but
            // the focus decides where the next keys go.
            input.moveTo(window.geometry().bottomRight() + QPoint(20, 20));
            input.keyClick(XK_Escape);
            cancelled = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000);
            // Closed by hand when the key went astray, so the save returns.
            if (!cancelled)
                dialog->close();
        });
        EXPECT_FALSE(window.save());
        ASSERT_TRUE(cancelled) << "Escape did not close the window";

        input.keyClick(XK_i);
        QWidget *side = host->findChild<QWidget *>(QStringLiteral("sideView"));
        EXPECT_TRUE(QTest::qWaitFor([side] { return side->isVisible(); }, 5000))
            << "I did not reach the page; the focus is in " << focusName();
    }
    document.close();
}

} // namespace
