#pragma once

#include "editor/views/QJLayoutMirror.h"
#include "editor/views/QJTextEditFrame.h"
#include "nodes/QJNodeTextEditView.h"

#include <QMarginsF>
#include <QPointer>
#include <QRectF>

#include <memory>

class QJMainViewController;
class QTextDocument;
class RWTextView;

// The in-place text editor of a text element: its frame is laid over the
// element's content box on the editing surface while the element is edited,
// and the edited text goes back into the element when editing stops. The
// styled form edits rich text; the plain form (raw HTML) edits characters.
// Made through the model's factory, which install() sets. Main thread.
class QJNodeTextEditor : public QJNodeTextEditView
{
public:
    static void install();
    static std::shared_ptr<QJNodeTextEditor> styledTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node);
    static std::shared_ptr<QJNodeTextEditor> plainTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node);

    explicit QJNodeTextEditor(Kind kind);
    ~QJNodeTextEditor() override;

    // Binds the editor to the node, its controller, the page object and the
    // editing surface; nothing for the node it has.
    void setNode(const std::shared_ptr<QJNodeText> &node);
    std::shared_ptr<QJNodeText> node() const { return m_node.lock(); }
    RWTextView *textView() const;
    QJTextEditFrame *frame() const { return m_frame; }
    bool editing() const { return m_editing; }

    void setEditing(bool editing) override;
    void update() override;
    float currentHeight() const override;
    QJStyledText text() const override;
    void setText(const QJStyledText &text) override;

    // The frame over the element: out of sight without the element's box.
    QRectF textViewBounds() const;
    // The frame over a box with the element's borders and paddings: the
    // content box grown by 15 left and right and 14 above and below. Its
    // height follows the box, which follows the text's height once the
    // preview has taken it.
    static QRectF textViewBounds(const QRectF &box, const QMarginsF &borders, const QMarginsF &paddings);
    static QRectF outOfSight() { return QRectF(-100, -100, 10, 10); }

    // Draws the text view's text in the font, size and colour the preview
    // draws the element's content in (runs with a font or colour of their
    // own keep it).
    static void drawLikePreview(RWTextView &view, const QJMirrorFont &font);
    // Spaces the document's lines lineHeight apart (the default font's own
    // spacing as a browser computes it for 0) with the first baseline where
    // the page puts it, so that each line stands where the preview's does.
    static void spaceLinesLikePreview(QTextDocument &document, double lineHeight);

private:
    void startEditing();
    void stopEditing();

    std::weak_ptr<QJNodeText> m_node;
    std::weak_ptr<QJMainViewController> m_controller;
    QPointer<QJTextEditFrame> m_frame;
    bool m_editing = false;
    // What the text view was given, so that an unedited text goes back as it came.
    QJStyledText m_startText;
    // The element's text style in the preview when editing started.
    std::optional<QJMirrorFont> m_font;
};
