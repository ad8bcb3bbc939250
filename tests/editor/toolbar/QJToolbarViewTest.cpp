/*
 * Tests the toolbar view over an edited page: hiding, clouding and locking the selection or pick
 * with their undo records, the refresh that shows or hides buttons by pick and width, image link
 * removal, and the action menu with its title lookup. A shared fixture builds a block holding a
 * text element and an image, attaches the toolbar to the page's controller and detaches it again
 * on destruction. Each test calls a toolbar handler, then endEvent, before checking nodes, buttons
 * and the undo manager.
 */
#include "../controllers/QJEditedPage.h"

#include "editor/toolbar/QJToolbarView.h"
#include "foundation/QJUndoManager.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// A page with a block "B" holding a text element "t" and an image "i", and
// a toolbar on its controller.
class ToolbarPage : public EditedPage
{
public:
    ToolbarPage()
    {
        // "B" goes under "root" and both elements under "B", so a test can select the block and
        // pick either child.
        add("root", "B");
        add<QJNodeText>("B", "t");
        add<QJNodeImage>("B", "i");
        toolbar.setNodeController(controller);
        controller->setToolbar(&toolbar);
        endEvent();
    }
    // The toolbar member is destroyed before the base page and its controller, so the controller
    // must drop its pointer first.
    ~ToolbarPage() { controller->setToolbar(nullptr); }

    // Runs the update at once instead of waiting for one queued by a controller change.
    void refresh()
    {
        toolbar.updateToolbar();
        endEvent();
    }
    // isHidden reports the toolbar's own choice even while the toolbar itself is not on screen,
    // which isVisible would not.
    bool shown(const char *name) const { return !toolbar.button(QLatin1String(name))->isHidden(); }
    bool enabled(const char *name) const { return toolbar.button(QLatin1String(name))->isEnabled(); }

    QJToolbarView toolbar;
};

TEST(QJToolbarView, HideRecordsNamedUndoAndComesBack)
{
    ToolbarPage p;
    p.toolbar.onHide(); // no selection: nothing
    EXPECT_FALSE(p.undoManager().canUndo());

    p.controller->setSelection(p.node("B"));
    // With "B" selected, the hide applies to the selection and is recorded under the name checked
    // below.
    p.toolbar.onHide();
    p.endEvent();
    EXPECT_TRUE(p.node("B")->isHidden());
    EXPECT_EQ(p.undoManager().undoActionName(), "Hide Cairn");

    p.undo();
    EXPECT_FALSE(p.node("B")->isHidden());
    EXPECT_EQ(p.undoManager().redoActionName(), "Hide Cairn");
    p.redo();
    EXPECT_TRUE(p.node("B")->isHidden());

    // Hiding an already hidden block shows it, under the opposite undo name.
    p.toolbar.onHide();
    p.endEvent();
    EXPECT_FALSE(p.node("B")->isHidden());
    EXPECT_EQ(p.undoManager().undoActionName(), "Show Cairn");
}

TEST(QJToolbarView, CloudTogglesThePickWithUndo)
{
    ToolbarPage p;
    p.controller->setSelection(p.node("B"));
    p.controller->setPick(p.node("t"));
    p.toolbar.onCloud();
    p.endEvent();
    EXPECT_TRUE(p.node("t")->isClouded());
    // The undo name follows the new state: "Enable" here, "Disable" on the second toggle.
    EXPECT_EQ(p.undoManager().undoActionName(), "Cloud Cairns Enable");
    p.undo();
    EXPECT_FALSE(p.node("t")->isClouded());
    p.redo();
    EXPECT_TRUE(p.node("t")->isClouded());
    p.toolbar.onCloud();
    p.endEvent();
    EXPECT_FALSE(p.node("t")->isClouded());
    EXPECT_EQ(p.undoManager().undoActionName(), "Cloud Cairns Disable");
}

// The lock leaves no undo record, yet the document is marked changed so a
// lock made just before closing is saved.
TEST(QJToolbarView, LockMarksChangedWithoutRecord)
{
    ToolbarPage p;
    p.controller->setSelection(p.node("B"));
    // Clearing first means isChanged below can only come from the lock.
    p.document->clearChanged();
    p.toolbar.onLock();
    p.endEvent();
    EXPECT_TRUE(p.node("B")->isLocked());
    EXPECT_FALSE(p.undoManager().canUndo());
    EXPECT_TRUE(p.document->isChanged());
    // The second lock unlocks at once, without waiting for endEvent.
    p.toolbar.onLock();
    EXPECT_FALSE(p.node("B")->isLocked());
}

// The controller's selection changes reach the buttons through one queued
// refresh; a resize across a threshold re-runs the character buttons alone.
TEST(QJToolbarView, RefreshAndResizeApplyTheRules)
{
    ToolbarPage p;
    p.toolbar.resize(700, 40);
    p.toolbar.show();
    p.controller->setSelection(p.node("B"));
    p.endEvent();
    EXPECT_TRUE(p.shown("lockButton"));
    EXPECT_TRUE(p.enabled("lockButton"));
    EXPECT_FALSE(p.shown("boldButton"));

    p.controller->setPick(p.node("t"));
    p.endEvent();
    EXPECT_FALSE(p.shown("lockButton"));
    EXPECT_TRUE(p.enabled("editButton"));
    EXPECT_EQ(p.toolbar.button(QStringLiteral("editButton"))->text(), "Edit");
    EXPECT_TRUE(p.shown("alignLeftButton"));
    EXPECT_FALSE(p.shown("boldButton")); // 700 is too narrow

    // A resize alone, with no refresh or endEvent, brings the character buttons back at 900 wide.
    p.toolbar.resize(900, 40);
    EXPECT_TRUE(p.shown("boldButton"));
    EXPECT_TRUE(p.shown("colorButton"));
    EXPECT_TRUE(p.shown("fontButton"));

    // A toolbar gone before its refresh runs drops it.
    auto early = std::make_unique<QJToolbarView>();
    early->setNodeController(p.controller);
    early->updateToolbar();
    // The refresh is still queued when the toolbar is freed; the endEvent below must run without
    // it.
    early.reset();
    p.endEvent();
}

TEST(QJToolbarView, ImageLinkRemovedAndDeleteClears)
{
    ToolbarPage p;
    auto image = std::static_pointer_cast<QJNodeImage>(p.node("i"));
    // Even a default-built link counts as present, so the remove button is enabled.
    image->setLink(RWLink());
    p.controller->setSelection(p.node("B"));
    p.controller->setPick(image);
    p.refresh();
    EXPECT_TRUE(p.enabled("removeLinkButton"));
    p.toolbar.onRemoveLink();
    p.endEvent();
    EXPECT_FALSE(image->link().has_value());
    EXPECT_FALSE(p.enabled("removeLinkButton"));
    EXPECT_TRUE(p.enabled("addLinkButton"));
}

TEST(QJToolbarView, ActionMenuEntriesAndTitles)
{
    QJToolbarView toolbar;
    std::unique_ptr<QMenu> menu(toolbar.actionMenu(true));
    EXPECT_EQ(menu->title(), "Action Menu");
    const auto actions = menu->actions();
    // Four titled entries and a separator; only the smart quotes entry (index 1) and the separator
    // (index 2) are enabled.
    ASSERT_EQ(actions.size(), 5);
    const QStringList titles = {"UseWebSafeFonts", "UseSmartQuotes", "", "ImportFromFile", "ExportToFile"};
    for (int i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), titles[i]) << i;
        EXPECT_EQ(actions[i]->isEnabled(), i == 1 || i == 2) << i;
    }
    EXPECT_TRUE(actions[2]->isSeparator());
    // The argument sets the smart quotes entry's checked state.
    EXPECT_TRUE(actions[1]->isChecked());
    std::unique_ptr<QMenu> off(toolbar.actionMenu(false));
    EXPECT_FALSE(off->actions()[1]->isChecked());

    const QVariantMap framework = {{"A", "Framework A"}, {"B", "B"}};
    const QVariantMap host = {{"B", "Host B"}, {"A", "Host A"}};
    // The framework table wins when it translates the key; "B" maps to itself there, so the host's
    // "Host B" is used; "C" is in neither and comes back as is.
    EXPECT_EQ(QJToolbarView::localizedTitle("A", framework, host), "Framework A");
    EXPECT_EQ(QJToolbarView::localizedTitle("B", framework, host), "Host B");
    EXPECT_EQ(QJToolbarView::localizedTitle("C", framework, host), "C");
}

} // namespace
