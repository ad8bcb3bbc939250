#include "QJDisplayPage.h"

#include "editor/toolbar/QJToolbarView.h"
#include "foundation/QJUndoManager.h"
#include "host/RWDocument.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

// The hide button of the page's toolbar hides the selected block in the
// preview, and the document's undo shows it again.
TEST(QJToolbarDisplayTest, ABlockHiddenFromTheToolbarComesBackWithUndo)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    auto document = std::make_shared<RWDocument>();
    shown.page->setDocument(document);
    const auto block = shown.root->firstChild();
    ASSERT_TRUE(block);
    auto *toolbar = shown.window->findChild<QJToolbarView *>(QStringLiteral("toolbarView"));
    ASSERT_NE(toolbar, nullptr);
    QAbstractButton *hide = toolbar->button(QStringLiteral("hideButton"));
    EXPECT_FALSE(hide->isEnabled());

    shown.controller->setSelection(block);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hide->isEnabled(); }, 5000));
    const auto shownHidden = [&](bool hidden) {
        return QTest::qWaitFor([&] {
            const auto element = shown.webView->layoutMirror().element(block->mezElementId());
            return element && element->className.split(QLatin1Char(' ')).contains(QStringLiteral("hidden")) == hidden;
        }, 10000);
    };
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(block->isHidden());
    EXPECT_TRUE(shownHidden(true));
    EXPECT_EQ(document->undoManager().undoActionName(), "Hide Cairn");

    document->undoManager().undo();
    EXPECT_FALSE(block->isHidden());
    EXPECT_TRUE(shownHidden(false));
    document->undoManager().removeAllActions();
}

// Every item of the toolbar shown at once, as wide as the window gets it: no
// item lies over another or under a side bar, at any width. A screenshot at
// each width is kept when asked for.
TEST(QJToolbarDisplayTest, NoItemOverlapsAnotherOrASideBarAtAnyWidth)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    auto *toolbar = shown.window->findChild<QJToolbarView *>(QStringLiteral("toolbarView"));
    ASSERT_NE(toolbar, nullptr);
    const QList<QWidget *> items = toolbar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const int width : {500, 789, 816, 900, 1000, 1200, 1600}) {
        SCOPED_TRACE(width);
        shown.window->resize(width, 700);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.window->width() == qMax(width, shown.window->minimumWidth()); },
                                    5000));
        // Shown again at each width: a width crossing hides character buttons.
        for (QWidget *item : items)
            item->show();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const auto bands = QJToolbarView::dividerBands(toolbar->width());
        EXPECT_EQ(bands.isEmpty(), toolbar->width() <= 815);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QRect box = items[i]->geometry();
            if (!items[i]->isVisible() || box.left() >= toolbar->width())
                continue;
            for (const auto &[from, to] : bands)
                EXPECT_TRUE(box.right() < from || box.left() >= to)
                    << items[i]->objectName().toStdString() << " lies under the bar at " << from;
            for (qsizetype j = i + 1; j < items.size(); ++j) {
                if (items[j]->isVisible())
                    EXPECT_FALSE(box.intersects(items[j]->geometry()))
                        << items[i]->objectName().toStdString() << " and " << items[j]->objectName().toStdString();
            }
        }
        if (const QString keep = qEnvironmentVariable("CAIRNS_TOOLBAR_SCREENSHOTS"); !keep.isEmpty())
            toolbar->grab().save(QStringLiteral("%1/toolbar-%2.png").arg(keep).arg(width));
    }
}
