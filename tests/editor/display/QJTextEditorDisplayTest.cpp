#include "QJDisplayPage.h"
#include "editor/toolbar/QJToolbarView.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJTextEditFrame.h"
#include "host/ui/RWStyledTextConversion.h"
#include "host/ui/RWTextView.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeText.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

#include <gtest/gtest.h>

namespace {

// The sample home page with a text and a raw HTML element added to its first
// block's first container.
class QJTextEditorDisplayTest : public testing::Test
{
protected:
    static std::shared_ptr<QJTopNode> pageWithElements(std::shared_ptr<QJNodeText> &text,
                                                       std::shared_ptr<QJNodeHTML> &html, const QString &words)
    {
        const auto root = QJDisplayPage::samplePage(QStringLiteral("home"));
        const auto container = root->_children().first()->_children().first();
        text = QJNodeText::initWithDefault(words);
        html = QJNode::make<QJNodeHTML>();
        container->addNode(text);
        container->addNode(html);
        return root;
    }

    explicit QJTextEditorDisplayTest(const QString &words = QStringLiteral("Edit me"))
        : shown(pageWithElements(text, html, words))
    {
    }

    QWidget *overlay() { return shown.webView->controlView(); }
    QRectF box(const std::shared_ptr<QJNode> &node)
    {
        const auto element = shown.webView->layoutMirror().element(node->innerElementId());
        return element ? element->box : QRectF();
    }
    // Two clicks on the element: the first picks it, the second edits it.
    std::shared_ptr<QJNodeTextEditor> open(const std::shared_ptr<QJNodeText> &node)
    {
        const QPoint point = box(node).center().toPoint();
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, point);
        QTest::mouseClick(overlay(), Qt::LeftButton, {}, point);
        return std::dynamic_pointer_cast<QJNodeTextEditor>(node->textEditView());
    }
    // Whether the frame's left edge, halfway down, comes to show the colour
    // once the frame is painted.
    bool framedIn(const QJNodeTextEditor &editor, QColor colour)
    {
        const QRect frame = editor.frame()->geometry();
        const QPoint edge = overlay()->mapTo(shown.webView, QPoint(frame.left() + 5, frame.center().y()));
        return QTest::qWaitFor(
            [&] {
                const QImage shot = shown.screenshot();
                return QJDisplayPage::isColour(shot.pixel(edge * shot.devicePixelRatio()), colour);
            },
            10000);
    }

    // What the host's Edit menu does for Undo or Redo: the first widget up
    // from the focus with a history of its own takes the step when it has
    // one; false otherwise (the document's history would take it).
    static bool editHistoryStep(QWidget *focus, const char *query, const char *step)
    {
        const QByteArray signature = QByteArray(query) + "()";
        for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
            if (widget->metaObject()->indexOfMethod(signature.constData()) < 0)
                continue;
            bool can = false;
            QMetaObject::invokeMethod(widget, query, Q_RETURN_ARG(bool, can));
            return can && QMetaObject::invokeMethod(widget, step);
        }
        return false;
    }

    std::shared_ptr<QJNodeText> text;
    std::shared_ptr<QJNodeHTML> html;
    QJDisplayPage shown;
};

TEST_F(QJTextEditorDisplayTest, TwoClicksOpenAFramedEditorThatGrowsTheElementAndWritesBack)
{
    ASSERT_FALSE(box(text).isEmpty());
    const auto editor = open(text);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->frame()->isVisible());
    EXPECT_FALSE(editor->textView()->isPlain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->frame()->geometry() == editor->textViewBounds().toAlignedRect(); }));
    EXPECT_TRUE(framedIn(*editor, QJTextEditFrame::borderLocalColor()));

    // Typing lines grows the element's box in the preview, and the frame follows.
    const double before = box(text).height();
    QTest::keyClick(editor->textView(), Qt::Key_End, Qt::ControlModifier);
    for (int line = 0; line < 4; ++line) {
        QTest::keyClick(editor->textView(), Qt::Key_Return);
        QTest::keyClicks(editor->textView(), QStringLiteral("line"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return box(text).height() > before + 40; }, 10000))
        << box(text).height() << " after " << before;
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->frame()->geometry() == editor->textViewBounds().toAlignedRect(); }));

    // A click on another block ends the edit: the text goes back into the
    // element and the preview shows it.
    const QRectF elsewhere = shown.webView->layoutMirror().element(shown.root->_children().last()->mezElementId())->box;
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, elsewhere.center().toPoint());
    EXPECT_EQ(text->textEditView(), nullptr);
    EXPECT_EQ(text->styledText()->string(), QStringLiteral("Edit me\nline\nline\nline\nline"));
    const QString script = QStringLiteral("document.getElementById('%1').textContent").arg(text->innerElementId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.evaluate(script).toString().count(QStringLiteral("line")) == 4; },
                                10000));
}

// The editor draws the text as the page does (the panel's 16-pixel sans-serif
// here, in the face the preview gives it, not the widgets' own font), so that
// it does not jump when editing starts.
TEST_F(QJTextEditorDisplayTest, TheEditorDrawsTheTextInThePagesFontSizeAndColour)
{
    const QString style = QStringLiteral("getComputedStyle(document.getElementById('%1')).").arg(text->innerElementId());
    const double size = shown.evaluate(style + QStringLiteral("fontSize")).toString().remove(QStringLiteral("px")).toDouble();
    const QString family = shown.evaluate(style + QStringLiteral("fontFamily")).toString();
    ASSERT_EQ(size, 16) << "the panel's size";
    ASSERT_EQ(family, QStringLiteral("sans-serif"));
    const auto editor = open(text);
    ASSERT_NE(editor, nullptr);
    const QFont font = editor->textView()->document()->defaultFont();
    EXPECT_EQ(font.pixelSize(), 16);
    // The face the preview draws "sans-serif" in.
    EXPECT_EQ(font.families(), QStringList({QStringLiteral("Arial")}));
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_EQ(editor->textView()->palette().color(QPalette::Text), QColor(Qt::black));
    // Colour from the page: the same element in a white text.
    shown.controller->doStopEditing();
    shown.evaluate(QStringLiteral("document.getElementById('%1').style.color = 'rgb(250, 240, 230)'; cairnsPreview.report()")
                       .arg(text->innerElementId()));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto element = shown.webView->layoutMirror().element(text->innerElementId());
        return element && element->font && element->font->colour == QColor(250, 240, 230);
    }, 10000));
    const auto again = open(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->textView()->palette().color(QPalette::Text), QColor(250, 240, 230));
}

// Where each line of a wrapped text starts (its first character's offset),
// the left of that character and the top of the line's glyphs, in document
// coordinates: the preview's from the engine's boxes of the element's
// characters, the editor's from its layout.
struct TextLine
{
    int start;
    double left;
    double top;
};

std::vector<TextLine> previewLines(QJDisplayPage &shown, const QString &id)
{
    const QString script = QStringLiteral(R"(
        (function () {
            var lines = [], offset = 0, range = document.createRange();
            var walker = document.createTreeWalker(document.getElementById('%1'), NodeFilter.SHOW_TEXT);
            for (var node = walker.nextNode(); node; node = walker.nextNode()) {
                for (var i = 0; i < node.length; ++i, ++offset) {
                    range.setStart(node, i);
                    range.setEnd(node, i + 1);
                    var rect = range.getBoundingClientRect();
                    var last = lines[lines.length - 1];
                    if (rect.height > 0 && (!last || rect.top + window.scrollY > last[2] + 1))
                        lines.push([offset, rect.left + window.scrollX, rect.top + window.scrollY]);
                }
            }
            return JSON.stringify(lines);
        })())").arg(id);
    std::vector<TextLine> lines;
    for (const QJsonValue line : QJsonDocument::fromJson(shown.evaluate(script).toString().toUtf8()).array())
        lines.push_back({line[0].toInt(), line[1].toDouble(), line[2].toDouble()});
    return lines;
}

std::vector<TextLine> editorLines(const QJNodeTextEditor &editor)
{
    const RWTextView *view = editor.textView();
    QTextDocument *document = view->document();
    // The surface's coordinates are the document's.
    const QPoint origin = view->viewport()->mapTo(editor.frame()->parentWidget(), QPoint(0, 0));
    std::vector<TextLine> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF placed = document->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The engine's character boxes start the face's rounded ascent above the baseline.
            const double baseline = origin.y() + placed.top() + line.y() + line.ascent();
            lines.push_back({block.position() + line.textStart(), origin.x() + placed.left() + line.x(),
                             baseline - qRound(QFontMetricsF(document->defaultFont()).ascent())});
        }
    }
    return lines;
}

// The same page with a text long enough to wrap over several lines.
class QJWrappedTextDisplayTest : public QJTextEditorDisplayTest
{
protected:
    QJWrappedTextDisplayTest()
        : QJTextEditorDisplayTest(QStringLiteral(
              "Stones stacked along a trail show the way where the path fades, each one set by a walker who came "
              "before and trusted the next to read it, across the fells and down into the valley beyond the ridge. "
              "Where the mist comes down they are all a walker has, so each is built to stand through the winter."))
    {
    }
};

// A text of several lines breaks where the page breaks it, and each line
// stands where the page has it (the panel's 1.4 line height, its padding), so
// that nothing moves when editing starts.
TEST_F(QJWrappedTextDisplayTest, TheEditorsLinesStandWhereThePreviewsDo)
{
    const QString id = text->innerElementId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewLines(shown, id).size() >= 3; }, 10000))
        << "the text wraps over several lines in the preview";
    const std::vector<TextLine> page = previewLines(shown, id);
    const auto editor = open(text);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->frame()->geometry() == editor->textViewBounds().toAlignedRect(); }));
    const std::vector<TextLine> edited = editorLines(*editor);
    ASSERT_EQ(edited.size(), page.size());
    for (size_t i = 0; i < page.size(); ++i) {
        EXPECT_EQ(edited[i].start, page[i].start) << "line " << i;
        EXPECT_NEAR(edited[i].left, page[i].left, 1) << "line " << i;
        EXPECT_NEAR(edited[i].top, page[i].top, 1) << "line " << i;
    }
    shown.controller->doStopEditing();
}

TEST_F(QJTextEditorDisplayTest, GlobalTextIsFramedGreenAndRawHTMLGetsThePlainEditor)
{
    text->setGlobalContent(true);
    const auto global = open(text);
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return global->frame()->geometry() == global->textViewBounds().toAlignedRect(); }));
    EXPECT_TRUE(framedIn(*global, QJTextEditFrame::borderGlobalColor()));
    shown.controller->doStopEditing();

    ASSERT_FALSE(box(html).isEmpty());
    const auto plain = open(html);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->textView()->isPlain());
    shown.controller->doStopEditing();
}

// The toolbar's bold button bolds the word selected in the editor and keeps
// the focus there, so Edit > Undo reaches the editor's own history; after the
// edit the element holds the bold word and the preview shows it.
TEST_F(QJTextEditorDisplayTest, BoldFromTheToolbarUndoesWhileEditingAndReachesThePreview)
{
    auto *toolbar = shown.window->findChild<QJToolbarView *>(QStringLiteral("toolbarView"));
    ASSERT_NE(toolbar, nullptr);
    const auto editor = open(text);
    ASSERT_NE(editor, nullptr);
    RWTextView *view = editor->textView();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    for (int letter = 0; letter < 4; ++letter)
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(view->selectedRange(), (RWTextView::Range{0, 4}));
    QAbstractButton *bold = toolbar->button(QStringLiteral("boldButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bold->isVisible() && bold->isEnabled() && !bold->isChecked(); }, 5000));

    const auto isBold = [&](qsizetype index) {
        return RWStyledTextConversion::charFormat(view->attributesAtIndex(index)).fontWeight() >= QFont::Bold;
    };
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_TRUE(isBold(0));
    EXPECT_TRUE(isBold(3));
    EXPECT_FALSE(isBold(4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bold->isChecked(); }, 5000));
    ASSERT_EQ(shown.window->focusWidget(), view);
    EXPECT_NE(text->textEditView(), nullptr) << "the click on the toolbar keeps the editor open";

    ASSERT_TRUE(editHistoryStep(view, "canUndo", "undo"));
    EXPECT_FALSE(isBold(0));
    EXPECT_EQ(view->styledText().string(), QStringLiteral("Edit me"));
    ASSERT_TRUE(editHistoryStep(view, "canRedo", "redo"));
    EXPECT_TRUE(isBold(0));

    shown.controller->doStopEditing();
    ASSERT_EQ(text->textEditView(), nullptr);
    const QJStyledText written = *text->styledText();
    EXPECT_EQ(written.string(), QStringLiteral("Edit me"));
    EXPECT_GE(RWStyledTextConversion::charFormat(written.attributesAt(0)).fontWeight(), QFont::Bold);
    EXPECT_LT(RWStyledTextConversion::charFormat(written.attributesAt(5)).fontWeight(), QFont::Bold);
    const QString script = QStringLiteral("document.getElementById('%1').innerHTML").arg(text->innerElementId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.evaluate(script).toString().contains(QStringLiteral("Edit</strong>")); },
                                10000))
        << shown.evaluate(script).toString().toStdString();
}

} // namespace
