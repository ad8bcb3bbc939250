#include "editor/views/QJNodeTextEditor.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJPreviewFonts.h"
#include "editor/views/QJTextEditFrame.h"
#include "editor/views/QJWebControlView.h"
#include "host/ui/RWTextView.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNodeText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

void QJNodeTextEditor::install()
{
    QJNodeTextEditView::setFactory([](const std::shared_ptr<QJNodeText> &node, Kind kind)
                                       -> std::shared_ptr<QJNodeTextEditView> {
        return kind == Kind::Plain ? plainTextEditViewWithNode(node) : styledTextEditViewWithNode(node);
    });
}

std::shared_ptr<QJNodeTextEditor> QJNodeTextEditor::styledTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node)
{
    auto editor = std::make_shared<QJNodeTextEditor>(Kind::Styled);
    editor->setNode(node);
    return editor;
}

std::shared_ptr<QJNodeTextEditor> QJNodeTextEditor::plainTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node)
{
    auto editor = std::make_shared<QJNodeTextEditor>(Kind::Plain);
    editor->setNode(node);
    return editor;
}

QJNodeTextEditor::QJNodeTextEditor(Kind kind) : m_frame(new QJTextEditFrame)
{
    m_frame->hide();
    m_frame->setGeometry(0, 0, 100, 100);
    // Spell checking: none in Qt, in either form.
    RWTextView *view = m_frame->textView();
    view->setPlain(kind == Kind::Plain);
}

QJNodeTextEditor::~QJNodeTextEditor()
{
    // The surface may have gone first, taking the frame with it.
    delete m_frame.data();
}

RWTextView *QJNodeTextEditor::textView() const
{
    return m_frame ? m_frame->textView() : nullptr;
}

void QJNodeTextEditor::setNode(const std::shared_ptr<QJNodeText> &node)
{
    if (m_node.lock() == node)
        return;
    m_node = node;
    const auto controller = node ? std::dynamic_pointer_cast<QJMainViewController>(node->nodeController()) : nullptr;
    m_controller = controller;
    RWTextView *view = textView();
    if (!view)
        return;
    auto *page = controller ? controller->plugin().get() : nullptr;
    if (page) {
        page->setStyledTextView(view);
        view->setPluginDelegate(page);
    }
    view->setDelegate(controller ? qobject_cast<QJWebControlView *>(controller->controlView()) : nullptr);
}

void QJNodeTextEditor::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (editing)
        startEditing();
    else
        stopEditing();
}

void QJNodeTextEditor::startEditing()
{
    const auto node = m_node.lock();
    RWTextView *view = textView();
    if (!node || !view)
        return;
    if (const auto text = node->styledText()) {
        m_startText = *text;
        // The edit history starts here: undo never takes the text out.
        view->setStyledText(*text);
    }
    const auto controller = m_controller.lock();
    const auto element = controller ? controller->lookup().domNodeForNode(node) : std::nullopt;
    m_font = element ? element->font : std::nullopt;
    if (m_font)
        drawLikePreview(*view, *m_font);
    QWidget *surface = controller ? controller->controlView() : nullptr;
    m_frame->setGlobal(node->globalContent());
    m_frame->setParent(surface);
    m_frame->setGeometry(textViewBounds().toAlignedRect());
    if (surface) {
        m_frame->show();
        m_frame->raise();
        view->setFocus(Qt::MouseFocusReason);
    }
}

void QJNodeTextEditor::drawLikePreview(RWTextView &view, const QJMirrorFont &font)
{
    // The text's own runs keep their fonts and colours; the rest is drawn as
    // the page draws it, so the text does not change when editing starts.
    QFont base = view.document()->defaultFont();
    if (!font.families.isEmpty())
        base.setFamilies(QJPreviewFonts::resolved(font.families));
    if (font.pixelSize >= 1)
        base.setPixelSize(qRound(font.pixelSize));
    view.document()->setDefaultFont(base);
    QPalette palette = view.palette();
    if (font.colour.isValid())
        palette.setColor(QPalette::Text, font.colour);
    view.setPalette(palette);
    spaceLinesLikePreview(*view.document(), font.lineHeight);
}

void QJNodeTextEditor::spaceLinesLikePreview(QTextDocument &document, double lineHeight)
{
    // A browser rounds the face's ascent, descent and gap each, and spaces
    // lines that far apart where the page leaves the height to the face.
    const QFontMetricsF metrics(document.defaultFont());
    const double ascent = qRound(metrics.ascent());
    const double descent = qRound(metrics.descent());
    const double height = lineHeight > 0 ? lineHeight : ascent + descent + qRound(metrics.leading());
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(height, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);
    // The page centres the glyphs in their line (half the spare height above
    // them); a fixed line puts its baseline elsewhere, so the container's top
    // moves the first baseline, and every line with it, to where the page has it.
    QTextFrame *root = document.rootFrame();
    QTextFrameFormat container = root->frameFormat();
    const double top = container.topMargin();
    const QTextBlock first = document.firstBlock();
    const QTextLayout *layout = first.layout();
    const QRectF placed = document.documentLayout()->blockBoundingRect(first);
    if (!layout || layout->lineCount() == 0)
        return;
    const QTextLine line = layout->lineAt(0);
    const double baseline = placed.top() + line.y() + line.ascent() - top;
    const double wanted = (height - ascent - descent) / 2 + ascent;
    container.setTopMargin(std::max(0.0, top + wanted - baseline));
    root->setFrameFormat(container);
}

void QJNodeTextEditor::stopEditing()
{
    const auto node = m_node.lock();
    if (!m_frame)
        return;
    m_frame->hide();
    m_frame->setParent(nullptr);
    if (!node)
        return;
    const QJStyledText edited = text();
    // An unedited text goes back as it came out, plain or styled.
    if (edited != m_startText)
        node->setAttributedText(QVariant::fromValue(edited));
    if (node->globalContent() && !node->globalContentId().isEmpty())
        node->broadcastGlobalContent();
}

void QJNodeTextEditor::update()
{
    if (!m_frame)
        return;
    m_frame->setGeometry(textViewBounds().toAlignedRect());
    m_frame->update();
}

float QJNodeTextEditor::currentHeight() const
{
    const RWTextView *view = textView();
    if (!view)
        return 100;
    // The glyphs' height: the laid-out document without the container's inset.
    const QTextFrameFormat container = view->document()->rootFrame()->frameFormat();
    return float(view->textHeight() - container.topMargin() - container.bottomMargin());
}

QJStyledText QJNodeTextEditor::text() const
{
    const RWTextView *view = textView();
    return view ? view->styledText() : QJStyledText();
}

void QJNodeTextEditor::setText(const QJStyledText &text)
{
    RWTextView *view = textView();
    if (!view)
        return;
    view->setStyledText(text);
    // New paragraphs come without the page's line spacing.
    if (m_font)
        spaceLinesLikePreview(*view->document(), m_font->lineHeight);
}

QRectF QJNodeTextEditor::textViewBounds(const QRectF &box, const QMarginsF &borders, const QMarginsF &paddings)
{
    const QMarginsF inner = borders + paddings;
    return QRectF(box.x() + inner.left() - 15, box.y() + inner.top() - 14,
                  box.width() - (inner.left() + inner.right()) + 30,
                  box.height() - (inner.top() + inner.bottom()) + 28);
}

QRectF QJNodeTextEditor::textViewBounds() const
{
    const auto node = m_node.lock();
    const auto controller = m_controller.lock();
    const auto element = node && controller && controller->controlView() ? controller->lookup().domNodeForNode(node)
                                                                          : std::nullopt;
    if (!element)
        return outOfSight();
    // The surface's coordinates are the document's: no conversion moves the
    // frame. The preview's padding and border, where it reports them, count
    // the page's style sheets as well as the element's own settings.
    if (element->font)
        return textViewBounds(element->box, element->font->insets, QMarginsF());
    return textViewBounds(element->box,
                          QMarginsF(node->borderWidthLeft(), node->borderWidthTop(), node->borderWidthRight(),
                                    node->borderWidthBottom()),
                          QMarginsF(node->paddingWidthLeft(), node->paddingWidthTop(), node->paddingWidthRight(),
                                    node->paddingWidthBottom()));
}
