#include "editor/toolbar/QJToolbarView.h"

#include "editor/views/QJColorPanel.h"
#include "editor/views/QJDropPage.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJWebControlView.h"
#include "host/RWLink.h"
#include "host/ui/RWLinkPanel.h"
#include "host/ui/RWTextView.h"
#include "nodes/QJNodeText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextList>

#include <gtest/gtest.h>

namespace {

QVariantMap face(const QString &name)
{
    return {{QStringLiteral("NSName"), name}, {QStringLiteral("NSSize"), 12.0}};
}

QString faceName(const QVariantMap &attributes)
{
    return attributes.value(QJStyledText::fontAttribute).toMap().value(QStringLiteral("NSName")).toString();
}

// The drop page's text element t1 edited in place over an editing surface,
// with a toolbar wide enough for every character button on its controller:
// the toolbar's text actions work on the editor's real text view.
class QJToolbarTextTest : public testing::Test
{
protected:
    QJToolbarTextTest()
    {
        QJNodeTextEditor::install();
        page.page->setNodeController(page.controller);
        page.surface.overlayWidget = &overlay;
        overlay.setController(page.controller.get());
        overlay.resize(800, 1000);
        window.show();
        toolbar.resize(900, 40);
        toolbar.setNodeController(page.controller);
        page.controller->setToolbar(&toolbar);
        text = std::static_pointer_cast<QJNodeText>(page.node("t1"));
        text->setClouded(false);
    }
    ~QJToolbarTextTest() override
    {
        page.controller->setToolbar(nullptr);
        QJNodeTextEditView::setFactory({});
    }

    // Picks the element, edits it with this text and lets the toolbar refresh.
    RWTextView *edit(const QJStyledText &content)
    {
        text->setAttributedText(QVariant::fromValue(content));
        page.controller->setSelection(page.node("C"));
        page.controller->setPick(text);
        page.controller->clickRoad().doStartEditing();
        refresh();
        return overlay.textView();
    }
    // Runs the toolbar's queued refresh.
    void refresh() { page.clock->runMainQueue(); }
    // A selection made as the user makes it: the text view reports it, and
    // the toolbar's refresh runs.
    void select(RWTextView *view, RWTextView::Range range)
    {
        view->setSelectedRange(range);
        refresh();
    }
    // The link panel open over the window (one closed before may wait to be deleted).
    RWLinkPanel *openLinkPanel() const
    {
        for (RWLinkPanel *panel : window.findChildren<RWLinkPanel *>()) {
            if (panel->isVisible())
                return panel;
        }
        return nullptr;
    }
    QAbstractButton *button(const char *name) const { return toolbar.button(QLatin1String(name)); }
    bool on(const char *name) const { return button(name)->isChecked(); }
    int tag(const char *name) const { return button(name)->property("tag").toInt(); }

    DropPage page;
    QWidget window;
    QJWebControlView overlay{&window};
    QJToolbarView toolbar;
    std::shared_ptr<QJNodeText> text;
};

// Bold and italic apply the trait of the button's tag, so a second click
// takes it away; the buttons follow the attributes at each new selection,
// read at the selection's first character rather than the one before it.
TEST_F(QJToolbarTextTest, BoldItalicAndUnderlineToggleAndTheButtonsFollowTheSelection)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("Hello world"), {{QJStyledText::fontAttribute, face("Georgia")}}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(toolbar.textView(), view);
    select(view, {0, 5});
    EXPECT_TRUE(button("boldButton")->isEnabled());
    EXPECT_FALSE(on("boldButton"));
    EXPECT_EQ(tag("boldButton"), 2);
    EXPECT_EQ(tag("italicsButton"), 1);

    toolbar.onBold();
    refresh();
    EXPECT_EQ(faceName(view->attributesAtIndex(0)), "Georgia-Bold");
    EXPECT_EQ(faceName(view->attributesAtIndex(5)), "Georgia");
    EXPECT_TRUE(on("boldButton"));
    EXPECT_EQ(tag("boldButton"), 4);
    toolbar.onItalic();
    refresh();
    EXPECT_EQ(faceName(view->attributesAtIndex(4)), "Georgia-BoldItalic");
    EXPECT_TRUE(on("italicsButton"));
    EXPECT_EQ(tag("italicsButton"), 16777216);

    // Underline leaves the focus where it is; the other text actions take it.
    overlay.setFocus();
    toolbar.onUnderline();
    refresh();
    EXPECT_EQ(window.focusWidget(), &overlay);
    EXPECT_EQ(view->attributesAtIndex(0).value(QJStyledText::underlineAttribute), 1);
    EXPECT_TRUE(on("underlineButton"));

    // A selection starting after the bold word reads its own first character.
    select(view, {5, 6});
    EXPECT_FALSE(on("boldButton"));
    EXPECT_FALSE(on("underlineButton"));
    EXPECT_EQ(tag("boldButton"), 2);
    // An insertion point takes the typing attributes: those of the character before it.
    select(view, {3, 0});
    EXPECT_TRUE(on("boldButton"));
    EXPECT_FALSE(button("addLinkButton")->isEnabled());

    select(view, {0, 5});
    toolbar.onBold();
    toolbar.onItalic();
    EXPECT_EQ(window.focusWidget(), view);
    refresh();
    EXPECT_EQ(faceName(view->attributesAtIndex(0)), "Georgia");
    EXPECT_FALSE(on("boldButton"));
    EXPECT_FALSE(on("italicsButton"));

    page.controller->clickRoad().stopEditing();
    const QJStyledText written = *text->styledText();
    EXPECT_EQ(written.attributesAt(0).value(QJStyledText::underlineAttribute), 1);
    EXPECT_EQ(faceName(written.attributesAt(0)), "Georgia");
}

TEST_F(QJToolbarTextTest, AlignmentButtonsSetTheParagraphAndLightTheirButton)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("one\ntwo")));
    ASSERT_NE(view, nullptr);
    select(view, {1, 0});
    // Natural alignment lights the left button.
    EXPECT_TRUE(on("alignLeftButton"));
    EXPECT_FALSE(on("alignCenterButton"));

    const auto alignment = [&] {
        return view->styledText()
            .attributesAt(1)
            .value(QJStyledText::paragraphStyleAttribute)
            .toMap()
            .value(QStringLiteral("NSAlignment"));
    };
    toolbar.alignCenter();
    refresh();
    EXPECT_EQ(alignment(), 2);
    EXPECT_TRUE(on("alignCenterButton"));
    EXPECT_FALSE(on("alignLeftButton"));
    toolbar.alignRight();
    refresh();
    EXPECT_EQ(alignment(), 1);
    EXPECT_TRUE(on("alignRightButton"));
    toolbar.alignLeft();
    refresh();
    EXPECT_EQ(alignment(), 0);
    EXPECT_TRUE(on("alignLeftButton"));
    EXPECT_FALSE(on("alignRightButton"));
    EXPECT_FALSE(view->styledText().attributesAt(5).contains(QJStyledText::paragraphStyleAttribute))
        << "the other paragraph keeps its alignment";
}

// The font and markup buttons pop up the text view's host menus; their
// entries act on the selection.
TEST_F(QJToolbarTextTest, FontAndMarkupMenusPopUpAndApplyToTheSelection)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("Heading text")));
    ASSERT_NE(view, nullptr);
    select(view, {0, 7});
    const auto choose = [](QMenu *menu, const QString &title) {
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible()) << title.toStdString();
        for (QAction *entry : menu->actions()) {
            if (entry->text() == title)
                entry->trigger();
        }
        menu->hide();
    };

    toolbar.onFontChange();
    choose(view->menuWithTag(RWTextView::fontMenuTag), QStringLiteral("Verdana"));
    EXPECT_EQ(faceName(view->attributesAtIndex(0)), "Verdana");
    EXPECT_TRUE(view->attributesAtIndex(8).isEmpty());

    QMenu *markup = view->menuWithTag(RWTextView::markupMenuTag);
    toolbar.onApplyHTMLAttribute();
    choose(markup, QStringLiteral("h2"));
    EXPECT_EQ(view->attributesAtIndex(6).value(QJStyledText::markupAttribute), "h2");
    EXPECT_FALSE(view->attributesAtIndex(7).contains(QJStyledText::markupAttribute));

    // The same host actions, sent to the toolbar.
    toolbar.applyWebSafeFont(QStringLiteral("Georgia"));
    toolbar.applyMarkupAttributeToSelection(QString());
    EXPECT_EQ(faceName(view->attributesAtIndex(0)), "Georgia");
    EXPECT_FALSE(view->attributesAtIndex(0).contains(QJStyledText::markupAttribute));
}

TEST_F(QJToolbarTextTest, IgnoreAndRemoveFormattingAndTheListPanel)
{
    const RWLink link = RWLink::initWithHREF(QStringLiteral("https://example.org/"), false);
    const QVariantMap formatted{{QJStyledText::fontAttribute, face("Helvetica-Bold")},
                                {QJStyledText::underlineAttribute, 1},
                                {QJStyledText::linkAttribute, QVariant::fromValue(link)}};
    RWTextView *view = edit(QJStyledText(QStringLiteral("<b>kept</b>\nsecond"), formatted));
    ASSERT_NE(view, nullptr);
    select(view, {0, 11});
    EXPECT_TRUE(on("boldButton"));

    toolbar.onIgnoreFormatting();
    EXPECT_EQ(view->attributesAtIndex(0).value(QJStyledText::ignoreFormattingAttribute), true);
    toolbar.onClearFormatting();
    refresh();
    // The link is content, not formatting.
    EXPECT_EQ(view->attributesAtIndex(0), (QVariantMap{{QJStyledText::linkAttribute, QVariant::fromValue(link)}}));
    EXPECT_EQ(view->attributesAtIndex(12), formatted);
    EXPECT_FALSE(on("boldButton"));
    EXPECT_FALSE(on("underlineButton"));

    // The list button opens the list panel; its choice lists the selected paragraphs.
    toolbar.onList();
    auto *panel = view->findChild<QDialog *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    for (QPushButton *choice : panel->findChildren<QPushButton *>()) {
        if (choice->text() == "Numbered")
            choice->click();
    }
    panel->close();
    const QTextBlock first = view->document()->firstBlock();
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(first.next().textList(), nullptr);
    page.controller->clickRoad().stopEditing();
    const QVariant style = text->styledText()->attributesAt(0).value(QJStyledText::paragraphStyleAttribute);
    EXPECT_EQ(style.toMap().value(QStringLiteral("NSTextLists")),
              QVariant(QVariantList{QVariantMap{{QStringLiteral("NSMarkerFormat"), QStringLiteral("{decimal}.")}}}));
}

// The colour button opens the shared colour panel on the edited text: its
// picks colour the selection.
TEST_F(QJToolbarTextTest, TheColourPanelColoursTheSelection)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("Red word")));
    ASSERT_NE(view, nullptr);
    select(view, {0, 3});
    QColorDialog *colours = QJColorPanel::shared().dialog();
    colours->hide();
    toolbar.onColorPicker();
    ASSERT_TRUE(colours->isVisible());
    EXPECT_EQ(QJColorPanel::shared().owner(), view);
    colours->setCurrentColor(QColor(200, 0, 0));
    EXPECT_EQ(view->attributesAtIndex(2).value(QJStyledText::foregroundColorAttribute), QColor(200, 0, 0));
    EXPECT_FALSE(view->attributesAtIndex(3).contains(QJStyledText::foregroundColorAttribute));
    toolbar.onColorPicker();
    EXPECT_FALSE(colours->isVisible());
    page.controller->clickRoad().stopEditing();
    EXPECT_EQ(text->styledText()->attributesAt(0).value(QJStyledText::foregroundColorAttribute), QColor(200, 0, 0));
}

// The action menu's quote entry turns substitution on for the edited text.
TEST_F(QJToolbarTextTest, SmartQuotesFromTheActionMenu)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("Say")));
    ASSERT_NE(view, nullptr);
    select(view, {3, 0});
    EXPECT_FALSE(view->isAutomaticQuoteSubstitutionEnabled());
    toolbar.onAction(button("htmlButton"));
    auto *menu = toolbar.findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Action Menu");
    QAction *quotes = menu->findChild<QAction *>(QStringLiteral("onToggleSmartQuotes"));
    ASSERT_NE(quotes, nullptr);
    EXPECT_FALSE(quotes->isChecked());
    quotes->trigger();
    menu->close();
    EXPECT_TRUE(view->isAutomaticQuoteSubstitutionEnabled());

    for (const QString &typed : {QStringLiteral(" "), QStringLiteral("\""), QStringLiteral("hi"), QStringLiteral("\"")}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(view, &key);
    }
    EXPECT_EQ(view->styledText().string(), QStringLiteral("Say \u201Chi\u201D"));
    toolbar.onToggleSmartQuotes();
    EXPECT_FALSE(view->isAutomaticQuoteSubstitutionEnabled());
}

// A text link is made through the host's link panel over the selection, and
// removed from the toolbar; the link buttons need a selection.
TEST_F(QJToolbarTextTest, TextLinksAreAddedThroughThePanelAndRemoved)
{
    RWTextView *view = edit(QJStyledText(QStringLiteral("Read more here")));
    ASSERT_NE(view, nullptr);
    select(view, {5, 4});
    EXPECT_TRUE(button("addLinkButton")->isEnabled());
    EXPECT_TRUE(button("removeLinkButton")->isEnabled());

    toolbar.onAddLink();
    RWLinkPanel *panel = openLinkPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->addressField()->text(), "");
    // The user's selection moves while the panel is open; the link goes where it was.
    view->setSelectedRange({0, 0});
    panel->addressField()->setText(QStringLiteral("https://example.org/more"));
    panel->titleField()->setText(QStringLiteral("More"));
    panel->accept();

    const QVariant linked = view->attributesAtIndex(5).value(QJStyledText::linkAttribute);
    ASSERT_EQ(linked.metaType(), QMetaType::fromType<RWLink>());
    EXPECT_EQ(linked.value<RWLink>().href(), "https://example.org/more");
    EXPECT_EQ(linked.value<RWLink>().title(), "More");
    EXPECT_FALSE(view->attributesAtIndex(4).contains(QJStyledText::linkAttribute));
    EXPECT_FALSE(view->attributesAtIndex(9).contains(QJStyledText::linkAttribute));

    // The panel shows the selection's link when it opens again; Cancel keeps it.
    select(view, {6, 2});
    toolbar.onAddLink();
    panel = openLinkPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->addressField()->text(), "https://example.org/more");
    panel->reject();

    select(view, {5, 4});
    toolbar.onRemoveLink();
    refresh();
    EXPECT_FALSE(view->attributesAtIndex(5).contains(QJStyledText::linkAttribute));
    page.controller->clickRoad().stopEditing();
    EXPECT_EQ(*text->styledText(), QJStyledText(QStringLiteral("Read more here")));
}

// With no text element edited, the text actions leave everything as it
// was; the colour button still toggles the colour panel.
TEST_F(QJToolbarTextTest, TextActionsWithoutATextViewDoNothing)
{
    const QJStyledText content(QStringLiteral("Untouched"), {{QJStyledText::fontAttribute, face("Helvetica-Bold")}});
    text->setAttributedText(QVariant::fromValue(content));
    page.controller->setSelection(page.node("C"));
    page.controller->setPick(text);
    refresh();
    ASSERT_EQ(toolbar.textView(), nullptr);
    EXPECT_TRUE(toolbar.currentTextAttributes().isEmpty());
    EXPECT_FALSE(on("boldButton"));
    EXPECT_FALSE(button("boldButton")->isEnabled());

    const QList<QWidget *> before = QApplication::topLevelWidgets();
    toolbar.onBold();
    toolbar.onItalic();
    toolbar.onUnderline();
    toolbar.onFontChange();
    toolbar.onApplyHTMLAttribute();
    toolbar.applyWebSafeFont(QStringLiteral("Verdana"));
    toolbar.applyMarkupAttributeToSelection(QStringLiteral("h1"));
    toolbar.alignLeft();
    toolbar.alignCenter();
    toolbar.alignRight();
    toolbar.onList();
    toolbar.onIgnoreFormatting();
    toolbar.onClearFormatting();
    toolbar.onToggleSmartQuotes();
    toolbar.onAction(nullptr);
    toolbar.onAddLink();
    toolbar.onRemoveLink();
    refresh();
    EXPECT_EQ(*text->styledText(), content);
    EXPECT_EQ(toolbar.findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    for (QWidget *shown : QApplication::topLevelWidgets())
        EXPECT_TRUE(before.contains(shown) || !shown->isVisible()) << shown->metaObject()->className();

    QColorDialog *colours = QJColorPanel::shared().dialog();
    const bool wasVisible = colours->isVisible();
    toolbar.onColorPicker();
    EXPECT_NE(colours->isVisible(), wasVisible);
    toolbar.onColorPicker();
    EXPECT_EQ(colours->isVisible(), wasVisible);
}

} // namespace
