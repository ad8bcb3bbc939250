#include "QJDisplayPage.h"

#include "editor/views/QJNodeTextEditor.h"
#include "host/ui/RWLinkPanel.h"
#include "host/ui/RWTextView.h"
#include "nodes/QJNodeText.h"
#include "support/QJXTestInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sample home page with the text element in its first block's first child.
std::shared_ptr<QJTopNode> homeWith(const std::shared_ptr<QJNodeText> &text)
{
    const auto root = QJDisplayPage::samplePage(QStringLiteral("home"));
    root->_children().first()->_children().first()->addNode(text);
    return root;
}

// The element's text view once edited in place as a user starts it: a click
// picks the element, the next edits it. None when no editor opened.
RWTextView *editInPlace(QJDisplayPage &shown, const std::shared_ptr<QJNodeText> &text)
{
    const auto element = shown.webView->layoutMirror().element(text->innerElementId());
    if (!element)
        return nullptr;
    const QPoint point = element->box.center().toPoint();
    QTest::mouseClick(shown.webView->controlView(), Qt::LeftButton, {}, point);
    QTest::mouseClick(shown.webView->controlView(), Qt::LeftButton, {}, point);
    const auto editor = std::dynamic_pointer_cast<QJNodeTextEditor>(text->textEditView());
    return editor ? editor->textView() : nullptr;
}

// A paragraph written and formatted in place as a user does it with the text
// view's own operations: bold, italic, a link through the link panel, centred,
// and one word marked up as code. When the edit ends the element holds the
// formats, the preview shows them, and a copy of the page read back from its
// archive (as a saved document is) renders them the same.
TEST(QJTextFormatDisplayTest, AFormattedParagraphIsShownAndKeptThroughItsArchive)
{
    const auto text = QJNodeText::initWithDefault(QStringLiteral("Edit me"));
    QJDisplayPage shown(homeWith(text));
    RWTextView *view = editInPlace(shown, text);
    ASSERT_NE(view, nullptr);

    view->selectAll();
    QTest::keyClicks(view, QStringLiteral("Stones stand on code"));
    const auto select = [view](qsizetype from, qsizetype length) { view->setSelectedRange({from, length}); };
    select(0, 6);
    view->setFontWeight(QFont::Bold);
    select(7, 5);
    view->setFontItalic(true);
    select(16, 4);
    view->applyMarkupAttributeToSelection(QStringLiteral("code"));
    view->alignCenter();

    select(13, 2);
    view->addLink();
    auto *panel = view->window()->findChild<RWLinkPanel *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000));
    panel->findChild<QRadioButton *>()->setChecked(true);
    QLineEdit *address = panel->findChildren<QLineEdit *>().value(0);
    ASSERT_NE(address, nullptr);
    QTest::keyClicks(address, QStringLiteral("https://example.org/stones"));
    QTest::mouseClick(panel->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return !panel->isVisible(); }, 5000));

    shown.controller->doStopEditing();
    ASSERT_EQ(text->textEditView(), nullptr);
    EXPECT_EQ(text->styledText()->string(), QStringLiteral("Stones stand on code"));

    // Each format, as the page renders the element.
    const QStringList expected = {QStringLiteral(">Stones<"), QStringLiteral("href=\"https://example.org/stones\""),
                                  QStringLiteral("center"), QStringLiteral("<code>code</code>")};
    const auto formatsIn = [&expected](const QString &html) {
        QStringList missing;
        for (const QString &piece : expected)
            if (!html.contains(piece))
                missing << piece;
        const bool bold = html.contains(QLatin1String("<strong>Stones")) || html.contains(QLatin1String("<b>Stones"))
            || html.contains(QLatin1String("bold"));
        const bool italic = html.contains(QLatin1String("<em>stand")) || html.contains(QLatin1String("<i>stand"))
            || html.contains(QLatin1String("italic"));
        if (!bold)
            missing << QStringLiteral("bold");
        if (!italic)
            missing << QStringLiteral("italic");
        return missing;
    };
    const QString published = text->contentHTMLWithPrefix(QString(), shown.page);
    EXPECT_EQ(formatsIn(published), QStringList()) << published.toStdString();

    const QString script =
        QStringLiteral("document.getElementById('%1').innerHTML").arg(text->innerElementId());
    QString previewed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            previewed = shown.evaluate(script).toString();
            return formatsIn(previewed).isEmpty();
        },
        10000))
        << formatsIn(previewed).join(u' ').toStdString() << " missing from " << previewed.toStdString();

    const auto reread = std::dynamic_pointer_cast<QJNodeText>(
        QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(text)));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->styledText(), text->styledText());
    EXPECT_EQ(reread->contentHTMLWithPrefix(QString(), shown.page), published);
}

// Ctrl+B, Ctrl+I and Ctrl+U, typed on the keyboard (through the X server),
// act as the toolbar's bold, italic and underline buttons on the text edited
// in place.
TEST(QJTextFormatDisplayTest, TheStandardKeysBoldItalicAndUnderlineTheEditedText)
{
    QJXTestInput input;
    ASSERT_TRUE(input.isAvailable()) << "the X server offers no test extension";
    const auto text = QJNodeText::initWithDefault(QStringLiteral("Edit me"));
    QJDisplayPage shown(homeWith(text));
    shown.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window));
    RWTextView *view = editInPlace(shown, text);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->hasFocus(); }, 5000));
    view->selectAll();

    const struct
    {
        const char *name;
        xcb_keysym_t key;
        bool (*shown)(const QTextCharFormat &);
    } cases[] = {
        {"Ctrl+B", XK_b, [](const QTextCharFormat &format) { return format.fontWeight() >= QFont::Bold; }},
        {"Ctrl+I", XK_i, [](const QTextCharFormat &format) { return format.fontItalic(); }},
        {"Ctrl+U", XK_u, [](const QTextCharFormat &format) { return format.fontUnderline(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        input.keyClick(c.key, {XK_Control_L});
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.shown(view->textCursor().charFormat()); }, 5000));
        EXPECT_EQ(view->toPlainText(), QStringLiteral("Edit me")) << "the key changed the text";
    }
    shown.controller->doStopEditing();
}

} // namespace
