/*
 * Tests the in-place text editor for text nodes: how its frame is derived from an element's box,
 * borders and paddings, how editing starts and stops through the controller's click road, how the
 * text and the height are written back, and how attachments and raw HTML are handled. The fixture
 * installs the editor factory, wires a drop page's controller to an overlay surface, and clears
 * the factory on teardown so no later test inherits it.
 */
#include "editor/views/QJNodeTextEditor.h"

#include "editor/views/QJDropPage.h"
#include "editor/views/QJTextEditFrame.h"
#include "editor/views/QJWebControlView.h"
#include "foundation/QJNotificationCenter.h"
#include "host/ui/RWTextView.h"
#include "nodes/QJNodeHTML.h"
#include "support/QJTableTestNames.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// One row of the frame table: the element's box, its border and padding widths in QMarginsF order
// (left, top, right, bottom), and the expected editor frame.
struct BoundsCase
{
    const char *name;
    QRectF box;
    QMarginsF borders;
    QMarginsF paddings;
    QRectF frame;
};

class QJTextViewBounds : public testing::TestWithParam<BoundsCase>
{
};

// The frame is the content box, which is the box shrunk by borders plus paddings, grown by 15 on
// the left and right and by 14 on top and bottom. UnevenSides: x = 0 + 1 + 5 = 6, y = 0 + 2 + 6 =
// 8, width = 200 − 6 − 10 = 184, height = 40 − 8 − 12 = 20, which grows to (−9, −6, 214, 48).
TEST_P(QJTextViewBounds, FrameTheContentBoxGrownBy15And14)
{
    const BoundsCase &c = GetParam();
    EXPECT_EQ(QJNodeTextEditor::textViewBounds(c.box, c.borders, c.paddings), c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QJTextViewBounds,
    testing::Values(BoundsCase{"Bare", {20, 520, 300, 100}, {}, {}, {5, 506, 330, 128}},
                    BoundsCase{"BordersAndPaddings", {100, 200, 300, 50}, {2, 2, 2, 2}, {10, 10, 10, 10},
                               {97, 198, 306, 54}},
                    BoundsCase{"UnevenSides", {0, 0, 200, 40}, {1, 2, 3, 4}, {5, 6, 7, 8}, {-9, -6, 214, 48}}),
    tableRowTestName<BoundsCase>);

// The text element t1 of the drop page, edited in place over an editing
// surface of its own.
class QJNodeTextEditorTest : public testing::Test
{
protected:
    // Installs the factory before any editing starts, so startEditing yields a QJNodeTextEditor.
    // The overlay is sized to 800 by 1000, the same size the layout snapshot below uses.
    QJNodeTextEditorTest()
    {
        QJNodeTextEditor::install();
        page.page->setNodeController(page.controller);
        page.surface.overlayWidget = &overlay;
        overlay.setController(page.controller.get());
        overlay.resize(800, 1000);
        text = std::static_pointer_cast<QJNodeText>(page.node("t1"));
        text->setClouded(false);
    }
    ~QJNodeTextEditorTest() override { QJNodeTextEditView::setFactory({}); }

    // Null whenever the node has no edit view or its view is not a QJNodeTextEditor.
    std::shared_ptr<QJNodeTextEditor> editor() const
    {
        return std::dynamic_pointer_cast<QJNodeTextEditor>(text->textEditView());
    }

    DropPage page;
    QWidget window;
    // Declared after window so it is destroyed first; in the other order window would delete it as
    // a child and its member destructor would then run on a deleted object.
    QJWebControlView overlay{&window};
    std::shared_ptr<QJNodeText> text;
};

TEST_F(QJNodeTextEditorTest, EditingShowsTheTextOverTheElementAndWritesItBack)
{
    const QJStyledText before(QStringLiteral("Hello"), {{QJStyledText::markupAttribute, "h2"}});
    text->setAttributedText(QVariant::fromValue(before));
    page.controller->clickRoad().startEditing(text);
    const auto shown = editor();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->frame()->parentWidget(), &overlay);
    // The same frame as the Bare row above.
    EXPECT_EQ(shown->frame()->geometry(), QRect(5, 506, 330, 128));
    EXPECT_FALSE(shown->frame()->isGlobal());
    EXPECT_EQ(overlay.textView(), shown->textView());
    EXPECT_EQ(shown->textView()->styledText(), before);

    // Typing: the element's box is sized to the editor, the host hears of it.
    QTextCursor cursor = shown->textView()->textCursor();
    cursor.movePosition(QTextCursor::End);
    shown->textView()->setTextCursor(cursor);
    shown->textView()->insertPlainText(QStringLiteral(" world"));
    // Lets queued work run so the height written for the typed text reaches the surface's batches.
    QCoreApplication::processEvents();
    // The write looked for is the editor's current height rounded to whole pixels with a px
    // suffix, so 57.6 gives "58px", addressed to the element's inner id.
    const QString heightWrite = QStringLiteral("%1px").arg(qRound(shown->currentHeight()));
    bool heightWritten = false;
    for (const QJsonArray &batch : page.surface.batches) {
        for (const QJsonValue &write : batch)
            heightWritten |= write.toObject().value("id").toString() == text->innerElementId()
                             && write.toObject().value("value").toString() == heightWrite;
    }
    EXPECT_TRUE(heightWritten) << "height " << heightWrite.toStdString();

    // Stopping drops both the edit view and the overlay's text view, and the styled text goes back
    // to the node with its markup attribute kept.
    page.controller->clickRoad().stopEditing();
    EXPECT_EQ(text->textEditView(), nullptr);
    EXPECT_EQ(overlay.textView(), nullptr);
    EXPECT_EQ(text->styledText(), QJStyledText(QStringLiteral("Hello world"), {{QJStyledText::markupAttribute, "h2"}}));
}

TEST_F(QJNodeTextEditorTest, AnUneditedTextGoesBackAsItCame)
{
    // A node holding a plain QString, not styled text, gets a plain QString back when nothing was
    // typed.
    text->setAttributedText(QStringLiteral("plain characters"));
    page.controller->clickRoad().startEditing(text);
    page.controller->clickRoad().stopEditing();
    EXPECT_EQ(text->attributedText(), QVariant(QStringLiteral("plain characters")));
}

TEST_F(QJNodeTextEditorTest, GlobalContentIsFramedGreenAndAMissingElementIsOutOfSight)
{
    text->setGlobalContent(true);
    page.controller->clickRoad().startEditing(text);
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->frame()->isGlobal());
    // A full snapshot that lists no elements leaves the edited element with no place on the page,
    // so its bounds become outOfSight().
    page.surface.layout.applySnapshot(QJsonObject{{"kind", "full"},
                                                  {"generation", 99.0},
                                                  {"scroll", QJsonArray{0, 0}},
                                                  {"contentSize", QJsonArray{800, 1000}},
                                                  {"viewport", QJsonArray{800, 1000}},
                                                  {"elements", QJsonArray()}});
    EXPECT_EQ(editor()->textViewBounds(), QJNodeTextEditor::outOfSight());
    // An empty global content id: nothing to broadcast, the text still goes back.
    editor()->textView()->insertPlainText(QStringLiteral("x"));
    page.controller->clickRoad().stopEditing();
    EXPECT_TRUE(text->styledText()->string().contains(u'x'));
}

TEST_F(QJNodeTextEditorTest, AttachmentClicksSelectTheCharacterAndADoubleClickPostsItsMedia)
{
    const QVariantMap picture{{"name", "p.png"}, {"data", QByteArray("not a picture")}};
    QJStyledText withPicture(QStringLiteral("ab"));
    withPicture.append(QJStyledText::withAttachment(picture));
    text->setAttributedText(QVariant::fromValue(withPicture));
    page.controller->clickRoad().startEditing(text);
    RWTextView *view = overlay.textView();
    ASSERT_NE(view, nullptr);

    QList<QVariant> changed;
    QList<QVariant> doubleClicked;
    auto &center = QJNotificationCenter::defaultCenter();
    const auto changedToken = center.addObserver(RWTextView::mediaChangedNotification, nullptr,
                                                 [&](const QJNotification &n) { changed << n.userInfo.value("media"); });
    const auto doubleToken = center.addObserver(RWTextView::mediaDoubleClickedNotification, nullptr,
                                                [&](const QJNotification &n) { doubleClicked << n.userInfo.value("media"); });
    // The attachment follows "ab" at index 2; clicking it selects that single character and posts
    // the media-changed notification.
    overlay.clickedOnCell(view, picture, QRectF(), 2);
    EXPECT_EQ(view->selectedRange(), (RWTextView::Range{2, 1}));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last(), QVariant(picture));
    overlay.doubleClickedOnCell(view, picture, QRectF(), 2);
    EXPECT_EQ(doubleClicked, QList<QVariant>{QVariant(picture)});
    // A double click without media posts nothing, so the list keeps its one entry.
    overlay.doubleClickedOnCell(view, QVariant(), QRectF(), 0);
    EXPECT_EQ(doubleClicked.size(), 1);
}

TEST(QJNodeTextEditorPlainTest, RawHTMLGetsThePlainEditorThatPastesCharactersOnly)
{
    QJNodeTextEditor::install();
    const auto html = QJNode::make<QJNodeHTML>();
    html->setAttributedText(QStringLiteral("<b>raw</b>"));
    const auto editor = std::dynamic_pointer_cast<QJNodeTextEditor>(QJNodeTextEditView::plainTextEditViewWithNode(html));
    // Cleared before the asserts so that a failing assert cannot leave the factory installed for
    // later tests.
    QJNodeTextEditView::setFactory({});
    ASSERT_NE(editor, nullptr);
    RWTextView *view = editor->textView();
    EXPECT_TRUE(view->isPlain());
    // The clipboard takes ownership of the QMimeData, which carries both HTML and plain text; only
    // the plain text reaches the plain view.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<i>slanted</i>"));
    data->setText(QStringLiteral("slanted"));
    QApplication::clipboard()->setMimeData(data);
    view->selectAll();
    view->paste();
    EXPECT_EQ(view->styledText(), QJStyledText(QStringLiteral("slanted")));
}

} // namespace
