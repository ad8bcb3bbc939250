#include "QJDisplayPage.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJTextEditFrame.h"
#include "host/ui/RWTextView.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeText.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sample home page with a text and a raw HTML element added to its first
// block's first container.
class QJTextEditorDisplayTest : public testing::Test
{
protected:
    static std::shared_ptr<QJTopNode> pageWithElements(std::shared_ptr<QJNodeText> &text,
                                                       std::shared_ptr<QJNodeHTML> &html)
    {
        const auto root = QJDisplayPage::samplePage(QStringLiteral("home"));
        const auto container = root->_children().first()->_children().first();
        text = QJNodeText::initWithDefault(QStringLiteral("Edit me"));
        html = QJNode::make<QJNodeHTML>();
        container->addNode(text);
        container->addNode(html);
        return root;
    }

    QJTextEditorDisplayTest() : shown(pageWithElements(text, html)) {}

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
    // The colour on the frame's left edge, halfway down.
    QColor borderColour(const QJNodeTextEditor &editor)
    {
        QTest::qWait(100);
        const QRect frame = editor.frame()->geometry();
        const QPoint edge = overlay()->mapTo(shown.webView, QPoint(frame.left() + 5, frame.center().y()));
        const QImage shot = shown.screenshot();
        return QColor(shot.pixel(edge * shot.devicePixelRatio()));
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
    EXPECT_TRUE(QJDisplayPage::isColour(borderColour(*editor).rgb(), QJTextEditFrame::borderLocalColor()));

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

TEST_F(QJTextEditorDisplayTest, GlobalTextIsFramedGreenAndRawHTMLGetsThePlainEditor)
{
    text->setGlobalContent(true);
    const auto global = open(text);
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return global->frame()->geometry() == global->textViewBounds().toAlignedRect(); }));
    EXPECT_TRUE(QJDisplayPage::isColour(borderColour(*global).rgb(), QJTextEditFrame::borderGlobalColor()));
    shown.controller->doStopEditing();

    ASSERT_FALSE(box(html).isEmpty());
    const auto plain = open(html);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->textView()->isPlain());
    shown.controller->doStopEditing();
}

} // namespace
