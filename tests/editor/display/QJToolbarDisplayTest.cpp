#include "QJDisplayPage.h"

#include "editor/toolbar/QJToolbarView.h"
#include "foundation/QJUndoManager.h"
#include "host/RWDocument.h"

#include <QAbstractButton>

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
