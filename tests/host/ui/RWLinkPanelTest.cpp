/*
 * Tests for RWLinkPanel, a dialog that edits a link and reports the result to an
 * RWLinkPanelDelegate. RecordingDelegate keeps every link the panel completes with, so a test can
 * see what OK produced and that Cancel produced nothing. The fixture's present() makes a panel
 * without a plugin client and gives it two site pages, p1 "Home" and p2 "About". It then shows the
 * panel over a test window with an optional starting link. The tests cover the window-modal
 * opening, trimming and sending an external address with its title, and choosing an internal page
 * by id. They also check that Cancel sends nothing and deletes the panel later, and that OK on an
 * internal link with no site pages keeps the panel open.
 */
#include "host/RWPage.h"
#include "host/RWTextViewPluginClient.h"
#include "host/ui/RWLinkPanel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class RecordingDelegate : public RWLinkPanelDelegate
{
public:
    void panelCompletedWithLink(const RWLink &link) override { links << link; }
    QList<RWLink> links;
};

// Builds a site page with an id and a title, which the page menu lists.
std::shared_ptr<RWPage> page(const QString &id, const QString &title)
{
    auto page = std::make_shared<RWPage>();
    page->setPageID(id);
    page->setTitle(title);
    return page;
}

class RWLinkPanelTest : public testing::Test
{
protected:
    RWLinkPanel *present(const std::optional<RWLink> &link)
    {
        // Null is passed for the plugin client, so the pages set next are what the page menu
        // shows.
        RWLinkPanel *panel = RWLinkPanel::panelWithDelegate(&delegate, nullptr);
        panel->setSitePages({page(QStringLiteral("p1"), QStringLiteral("Home")),
                             page(QStringLiteral("p2"), QStringLiteral("About"))});
        // The window becomes the panel's parent, as the first test checks.
        panel->presentPanelWithLink(link, &window);
        return panel;
    }

    // Only serves as the parent the panel opens over.
    QWidget window;
    RecordingDelegate delegate;
};

TEST_F(RWLinkPanelTest, OpensWindowModalOverTheDocumentWindow)
{
    RWLinkPanel *panel = present(std::nullopt);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(panel->isVisible());
    // With no link to show, the panel starts on an external address.
    EXPECT_TRUE(panel->externalButton()->isChecked());
    panel->reject();
}

TEST_F(RWLinkPanelTest, AnExternalAddressWithItsTitle)
{
    RWLink shown = RWLink::initWithHREF(QStringLiteral("https://old.example/"), false);
    shown.setTitle(QStringLiteral("Old"));
    RWLinkPanel *panel = present(shown);
    EXPECT_EQ(panel->addressField()->text(), QStringLiteral("https://old.example/"));
    EXPECT_EQ(panel->titleField()->text(), QStringLiteral("Old"));

    // Surrounding spaces are stripped from the address on OK, as the expected href shows.
    panel->addressField()->setText(QStringLiteral(" https://new.example/ "));
    panel->titleField()->setText(QStringLiteral("New"));
    panel->accept();
    ASSERT_EQ(delegate.links.size(), 1);
    EXPECT_EQ(delegate.links.first().href(), QStringLiteral("https://new.example/"));
    EXPECT_EQ(delegate.links.first().title(), QStringLiteral("New"));
    EXPECT_FALSE(delegate.links.first().internal());
}

TEST_F(RWLinkPanelTest, APageOfTheSiteByItsTitle)
{
    // An internal link shows its page, found by id.
    RWLink shown = RWLink::initWithHREF(QStringLiteral("p2"), true);
    RWLinkPanel *panel = present(shown);
    EXPECT_TRUE(panel->internalButton()->isChecked());
    // The menu shows the page whose id matches the href "p2".
    EXPECT_EQ(panel->pageMenu()->currentText(), QStringLiteral("About"));
    // While an internal page is chosen, the address field is disabled.
    EXPECT_FALSE(panel->addressField()->isEnabled());

    // Index 0 is Home, page p1, in the order setSitePages gave.
    panel->pageMenu()->setCurrentIndex(0);
    panel->accept();
    ASSERT_EQ(delegate.links.size(), 1);
    const RWLink &link = delegate.links.first();
    EXPECT_TRUE(link.internal());
    EXPECT_EQ(link.href(), QStringLiteral("p1"));
    // The title is taken from the chosen page; the starting link had none.
    EXPECT_EQ(link.title(), QStringLiteral("Home"));
}

TEST_F(RWLinkPanelTest, CancelTellsNothingAndThePanelGoes)
{
    QPointer<RWLinkPanel> panel = present(std::nullopt);
    panel->addressField()->setText(QStringLiteral("https://x.example/"));
    panel->reject();
    EXPECT_TRUE(delegate.links.isEmpty());
    // Cancel only schedules deletion; delivering the posted deferred deletes destroys the panel,
    // which the guarded pointer then sees as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(RWLinkPanelTest, WithoutSitePagesOnlyAnAddressCanBeChosen)
{
    RWTextViewPluginClient plugin;
    plugin.setHostPage(nullptr);
    RWLinkPanel *panel = RWLinkPanel::panelWithDelegate(&delegate, &plugin);
    panel->presentPanelWithLink(RWLink::initWithHREF(QStringLiteral("gone"), true), &window);
    // The link asks for page "gone", and with no host page there is no internal choice to offer.
    EXPECT_FALSE(panel->internalButton()->isEnabled());
    // An internal link whose page is not open keeps the panel open on OK.
    panel->internalButton()->setChecked(true);
    panel->accept();
    EXPECT_TRUE(delegate.links.isEmpty());
    // OK was refused: nothing reached the delegate and the panel is still shown, so reject is
    // needed to close it.
    EXPECT_TRUE(panel->isVisible());
    panel->reject();
}

} // namespace
