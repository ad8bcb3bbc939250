/*
 * Keeps its text in a QTextDocument and goes through RWStyledTextConversion for every read or
 * write of attributes, so each formatting action is a function on the attribute dictionary passed
 * to editSelectedAttributes, which rewrites either the selected characters or the typing
 * attributes. QTextEdit and layout signals are forwarded to the delegate, with selection reports
 * filtered by the last reported anchor and position. Link editing goes through a LinkReceiver that
 * remembers the range selected when the panel opened. Clicks on attachments go to the delegate
 * instead of the editor, typed quotes may be curled, plain mode pastes characters only, and the
 * text menu is built once on first request.
 */
#include "RWTextView.h"

#include "RWLinkPanel.h"
#include "RWStyledTextConversion.h"
#include "RWTextViewDelegate.h"

#include "foundation/QJValueReader.h"
#include "host/RWLink.h"
#include "host/RWTextViewPluginClient.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QVBoxLayout>

#include <algorithm>

// Hears the link panel's answer and links the range selected when it opened.
class RWTextView::LinkReceiver : public RWLinkPanelDelegate
{
public:
    // The receiver is owned by the view through m_linkReceiver, so the view it refers to outlives
    // it.
    explicit LinkReceiver(RWTextView &view, Range range) : m_view(view), m_range(range) {}

    void panelCompletedWithLink(const RWLink &link) override
    {
        // The range is restored first because the selection may have moved while the panel was
        // open; with an empty range the edit would change the typing attributes instead of the
        // characters.
        m_view.setSelectedRange(m_range);
        m_view.editSelectedAttributes([&link](QVariantMap &attributes) {
            // Any link the characters carried is replaced; their other attributes stay.
            attributes.insert(QJStyledText::linkAttribute, QVariant::fromValue(link));
        });
    }

private:
    RWTextView &m_view;
    Range m_range;
};

RWTextView::RWTextView(QWidget *parent) : QTextEdit(parent)
{
    setUndoRedoEnabled(true);
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // With wrapping at the widget's width and both scroll bars off, the text grows in height only,
    // which textHeight reports.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setStyledText blocks the view's signals, so this reaches the delegate for edits only.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_delegate)
            m_delegate->textDidChange(this);
    });
    // A selection may change at either end: the delegate hears once per change.
    for (auto signal : {&QTextEdit::cursorPositionChanged, &QTextEdit::selectionChanged})
        connect(this, signal, this, &RWTextView::reportSelection);
    // A change of the document's laid-out size is taken as the end of a layout pass.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (m_delegate)
            m_delegate->layoutDidComplete(this);
    });
}

RWTextView::~RWTextView() = default;

void RWTextView::reportSelection()
{
    const QTextCursor cursor = textCursor();
    // One selection change can emit both connected signals; comparing the pair drops the second.
    // Dragging a selection to anchor 5, position 9 reports (5, 9) once, and the second signal
    // finds the same pair and returns.
    const std::pair<int, int> ends{cursor.anchor(), cursor.position()};
    if (ends == m_reportedSelection)
        return;
    // The pair starts at (0, 0), so a cursor that never leaves the start is never reported.
    m_reportedSelection = ends;
    if (m_delegate)
        m_delegate->textViewDidChangeSelection(this);
}

QJStyledText RWTextView::styledText() const
{
    return RWStyledTextConversion::styledText(*document());
}

void RWTextView::setStyledText(const QJStyledText &text)
{
    // A text set by the program is no edit: the delegate hears of typing
    // only, and the edit history starts from it.
    const QSignalBlocker quiet(this);
    // Turning undo off clears the document's undo stack, so the history begins at the new text.
    // Only the view's own signals are blocked; the layout's size change still reaches
    // layoutDidComplete.
    document()->setUndoRedoEnabled(false);
    RWStyledTextConversion::setDocumentText(*document(), text);
    document()->setUndoRedoEnabled(true);
}

RWTextViewPluginClient *RWTextView::plugin()
{
    // The delegate's plug-in wins; the plug-in delegate is used when there is no delegate or it
    // answers null.
    if (m_delegate) {
        if (auto *plugin = m_delegate->pluginForTextView(this))
            return plugin;
    }
    return m_pluginDelegate;
}

void RWTextView::setPlain(bool plain)
{
    // Plainness is stored only as acceptRichText, which isPlain reads back.
    setAcceptRichText(!plain);
}

// Standard operations --------------------------------------------------------------------

RWTextView::Range RWTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    // Built from selectionStart and selectionEnd, so direction does not matter: anchor 9, position
    // 5 gives location 5, length 4.
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void RWTextView::setSelectedRange(Range range)
{
    QTextCursor cursor = textCursor();
    // characterCount includes the final paragraph separator, which is not text. For "abc" the
    // count is 4 and last is 3, so a range of location 2, length 10 selects [2, 3).
    const int last = document()->characterCount() - 1;
    const auto clip = [last](qsizetype position) { return int(std::clamp<qsizetype>(position, 0, last)); };
    cursor.setPosition(clip(range.location));
    cursor.setPosition(clip(range.location + range.length), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QVariantMap RWTextView::typingAttributes() const
{
    // Passing the block lets a list the editor added or removed override the one the format
    // carries.
    return RWStyledTextConversion::attributes(currentCharFormat(), textCursor().block());
}

void RWTextView::setTypingAttributes(const QVariantMap &attributes)
{
    // With a selection, QTextEdit also applies this format to the selected characters, replacing
    // their formats and so their carried attributes.
    setCurrentCharFormat(RWStyledTextConversion::charFormat(attributes));
}

QVariantMap RWTextView::attributesAtIndex(qsizetype index) const
{
    // The last valid index is characterCount - 2; for "abc" indices 0 to 2 answer, and 3, the
    // final separator, gives an empty map.
    if (index < 0 || index >= document()->characterCount() - 1)
        return {};
    QTextCursor cursor(document());
    // One character is selected because a collapsed cursor at index 0 would report the format
    // before the first character rather than character 0's.
    cursor.setPosition(int(index));
    cursor.setPosition(int(index + 1), QTextCursor::KeepAnchor);
    // A selection's format is its last character's.
    const QTextBlock block = document()->findBlock(int(index));
    return RWStyledTextConversion::attributes(cursor.charFormat(), block);
}

int RWTextView::alignment() const
{
    // Only the paragraph holding the cursor's position is read, even when the selection spans
    // several.
    return RWStyledTextConversion::numberForAlignment(textCursor().blockFormat().alignment());
}

void RWTextView::editSelectedAttributes(const std::function<void(QVariantMap &)> &edit)
{
    QTextCursor cursor = textCursor();
    // Without a selection, the typing attributes are read, edited and written back as the next
    // typed text's format.
    if (!cursor.hasSelection()) {
        QVariantMap attributes = typingAttributes();
        edit(attributes);
        setTypingAttributes(attributes);
        return;
    }
    RWStyledTextConversion::editAttributes(cursor, cursor.selectionStart(), cursor.selectionEnd(), edit);
    // Listeners of currentCharFormatChanged hear of the rewrite made through the cursor copy.
    emit currentCharFormatChanged(currentCharFormat());
}

void RWTextView::underline()
{
    // The selection's first character decides, as the toolbar shows it.
    const Range range = selectedRange();
    const QVariantMap first = range.length > 0 ? attributesAtIndex(range.location) : typingAttributes();
    // A missing or unreadable value counts as 0 and any nonzero number as underlined; the one
    // answer then applies to every selected character, so a mixed selection whose first character
    // is underlined loses all underlining.
    const bool underlined = QJValueReader::intValue(first.value(QJStyledText::underlineAttribute)).value_or(0) != 0;
    editSelectedAttributes([underlined](QVariantMap &attributes) {
        if (underlined)
            attributes.remove(QJStyledText::underlineAttribute);
        else
            attributes.insert(QJStyledText::underlineAttribute, 1);
    });
}

void RWTextView::setAlignmentNumber(int number)
{
    setAlignment(RWStyledTextConversion::alignmentForNumber(number));
}

void RWTextView::alignLeft() { setAlignmentNumber(0); }
void RWTextView::alignCenter() { setAlignmentNumber(2); }
void RWTextView::alignRight() { setAlignmentNumber(1); }
void RWTextView::alignJustified() { setAlignmentNumber(3); }

// The host's actions ----------------------------------------------------------------------

void RWTextView::addLink()
{
    const Range range = selectedRange();
    // Without a selection no link is looked up, so the panel opens empty.
    const QVariant current = range.length > 0 ? attributesAtIndex(range.location).value(QJStyledText::linkAttribute)
                                              : QVariant();
    std::optional<RWLink> link;
    // Only a value that really holds an RWLink prefills the panel.
    if (current.metaType() == QMetaType::fromType<RWLink>())
        link = current.value<RWLink>();
    // The receiver keeps the range captured here and lives in the view until the next addLink
    // replaces it.
    m_linkReceiver = std::make_unique<LinkReceiver>(*this, range);
    RWLinkPanel::panelWithDelegate(m_linkReceiver.get(), plugin())->presentPanelWithLink(link, this);
}

void RWTextView::removeLink()
{
    editSelectedAttributes([](QVariantMap &attributes) { attributes.remove(QJStyledText::linkAttribute); });
}

void RWTextView::editFaces(const std::function<void(QTextCharFormat &)> &edit)
{
    editSelectedAttributes([&edit](QVariantMap &attributes) {
        // The edit works on the shown format, so it can use QTextCharFormat's font setters, and
        // the result is read back into attributes.
        QTextCharFormat format = RWStyledTextConversion::charFormat(attributes);
        edit(format);
        // Read back in the paragraph the attributes describe, so only the face changes.
        QTextBlockFormat paragraph;
        paragraph.setAlignment(RWStyledTextConversion::alignment(attributes));
        attributes = RWStyledTextConversion::attributes(format, paragraph);
    });
}

void RWTextView::addFontTrait(int trait)
{
    editFaces([trait](QTextCharFormat &format) {
        // The masks are tested one after another, so for 2 | 4 Bold is set and then Normal, ending
        // Normal.
        if (trait & BoldFontMask)
            format.setFontWeight(QFont::Bold);
        if (trait & UnboldFontMask)
            format.setFontWeight(QFont::Normal);
        if (trait & ItalicFontMask)
            format.setFontItalic(true);
        if (trait & UnitalicFontMask)
            format.setFontItalic(false);
    });
}

void RWTextView::applyWebSafeFont(const QString &family)
{
    // The traits and size stay; only the family changes.
    editFaces([&family](QTextCharFormat &format) { format.setFontFamilies({family}); });
}

void RWTextView::applyIgnoreFormattingToSelection()
{
    editSelectedAttributes([](QVariantMap &attributes) {
        // Only the flag is added; the characters' other attributes stay.
        attributes.insert(QJStyledText::ignoreFormattingAttribute, true);
    });
}

void RWTextView::removeFormattingFromSelection()
{
    // Pictures and links are content, not formatting.
    editSelectedAttributes([](QVariantMap &attributes) {
        // Everything but these two keys is dropped, markup and ignore-formatting included.
        QVariantMap kept;
        for (const QString &name : {QJStyledText::attachmentAttribute, QJStyledText::linkAttribute}) {
            if (attributes.contains(name))
                kept.insert(name, attributes.value(name));
        }
        attributes = kept;
    });
}

void RWTextView::applyMarkupAttributeToSelection(const QString &element)
{
    editSelectedAttributes([&element](QVariantMap &attributes) {
        // The "None" menu item passes an empty element, which removes the markup.
        if (element.isEmpty())
            attributes.remove(QJStyledText::markupAttribute);
        else
            attributes.insert(QJStyledText::markupAttribute, element);
    });
}

void RWTextView::changeColor(const QColor &colour)
{
    editSelectedAttributes([&colour](QVariantMap &attributes) {
        attributes.insert(QJStyledText::foregroundColorAttribute, colour);
    });
}

void RWTextView::applyListToSelection(const QString &markerFormat)
{
    // Whole paragraphs, as lists hold paragraphs.
    QTextCursor cursor = textCursor();
    // The range grows to whole paragraphs. For paragraphs "ab" at 0 (length 3) and "cd" at 3
    // (length 3), a selection from 1 to 4 gives start 0 and end 3 + 3 - 1 = 5, leaving out the
    // last separator.
    const int start = document()->findBlock(cursor.selectionStart()).position();
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const int end = last.position() + last.length() - 1;
    // Each paragraph's first character carries the list, so editAttributes applies it to the
    // paragraph as a whole.
    RWStyledTextConversion::editAttributes(cursor, start, end, [&markerFormat](QVariantMap &attributes) {
        RWStyledTextConversion::setTextList(attributes, markerFormat);
    });
}

void RWTextView::orderFrontListInspector()
{
    // A tool window deleted when closed; each button acts on the selection at the time of the
    // click, not when the window opened.
    auto *panel = new QDialog(this, Qt::Tool);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowTitle(tr("Lists"));
    auto *layout = new QVBoxLayout(panel);
    const std::pair<QString, QString> choices[] = {{tr("Bulleted"), QStringLiteral("{disc}")},
                                                   {tr("Numbered"), QStringLiteral("{decimal}.")},
                                                   {tr("No List"), QString()}};
    for (const auto &[title, marker] : choices) {
        auto *button = new QPushButton(title, panel);
        // The marker is copied into the lambda because the choices array ends with this function
        // while the buttons live on.
        connect(button, &QPushButton::clicked, this, [this, marker = marker] { applyListToSelection(marker); });
        layout->addWidget(button);
    }
    panel->show();
}

QVariant RWTextView::currentMedia() const
{
    const Range range = selectedRange();
    // An attachment is a single character, so only a selection of exactly one character is
    // checked.
    if (range.length != 1)
        return {};
    const QVariant attachment = attributesAtIndex(range.location).value(QJStyledText::attachmentAttribute);
    return attachment.isValid() ? attachment : QVariant();
}

// Menus -----------------------------------------------------------------------------------

QStringList RWTextView::webSafeFonts()
{
    return {QStringLiteral("Arial"),         QStringLiteral("Courier New"), QStringLiteral("Georgia"),
            QStringLiteral("Helvetica"),     QStringLiteral("Tahoma"),      QStringLiteral("Times New Roman"),
            QStringLiteral("Trebuchet MS"),  QStringLiteral("Verdana")};
}

QStringList RWTextView::markupElements()
{
    return {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),         QStringLiteral("h4"),
            QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("p"),          QStringLiteral("blockquote"),
            QStringLiteral("pre"), QStringLiteral("code")};
}

QMenu *RWTextView::textMenu()
{
    // Built once with the view as parent; later calls return the same menu.
    if (m_textMenu)
        return m_textMenu;
    m_textMenu = new QMenu(this);
    // The tags are kept as properties so menuWithTag can find the submenus by them.
    m_textMenu->setProperty("tag", textMenuTag);
    QMenu *fonts = m_textMenu->addMenu(tr("Font"));
    fonts->setProperty("tag", fontMenuTag);
    for (const QString &family : webSafeFonts())
        fonts->addAction(family, this, [this, family] { applyWebSafeFont(family); });
    QMenu *markup = m_textMenu->addMenu(tr("HTML Markup"));
    markup->setProperty("tag", markupMenuTag);
    for (const QString &element : markupElements())
        markup->addAction(element, this, [this, element] { applyMarkupAttributeToSelection(element); });
    markup->addSeparator();
    markup->addAction(tr("None"), this, [this] { applyMarkupAttributeToSelection(QString()); });
    m_textMenu->addAction(tr("Ignore Formatting"), this, &RWTextView::applyIgnoreFormattingToSelection);
    m_textMenu->addAction(tr("Remove Formatting"), this, &RWTextView::removeFormattingFromSelection);
    m_textMenu->addAction(tr("Lists…"), this, &RWTextView::orderFrontListInspector);
    return m_textMenu;
}

QMenu *RWTextView::menuWithTag(int tag)
{
    QMenu *menu = textMenu();
    if (tag == textMenuTag)
        return menu;
    // Only the text menu's direct submenus are searched; any other tag gives null.
    for (const QAction *item : menu->actions()) {
        if (item->menu() && item->menu()->property("tag").toInt() == tag)
            return item->menu();
    }
    return nullptr;
}

bool RWTextView::canUndo() const
{
    return document()->isUndoAvailable();
}

bool RWTextView::canRedo() const
{
    return document()->isRedoAvailable();
}

double RWTextView::textHeight() const
{
    return document()->documentLayout()->documentSize().height();
}

// Events ------------------------------------------------------------------------------------

void RWTextView::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Substitution takes a key whose text is exactly one straight double or single quote, and only
    // outside plain mode.
    if (m_quoteSubstitution && !isPlain() && (typed == u"\"" || typed == u"'")) {
        // Opening after a space, an opening bracket or the start of a paragraph.
        const QTextCursor cursor = textCursor();
        const QString before = cursor.block().text().left(cursor.positionInBlock());
        // After "say " a double quote opens with U+201C; after "don" a single quote closes with
        // U+2019, as an apostrophe needs.
        const bool opening = before.isEmpty() || before.back().isSpace() || QStringLiteral("([{").contains(before.back());
        const bool doubleQuote = typed == u"\"";
        // The curled quote replaces any selection, and the key event is not passed on, so the
        // straight quote is never inserted.
        insertPlainText(doubleQuote ? (opening ? QStringLiteral("\u201C") : QStringLiteral("\u201D"))
                                    : (opening ? QStringLiteral("\u2018") : QStringLiteral("\u2019")));
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool RWTextView::attachmentAt(QPointF point, qsizetype &index, QVariant &cell, QRectF &rect) const
{
    // The scroll offsets turn the viewport point into a document point for the layout's hit test.
    const QPointF documentPoint = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // ExactHit gives -1 for a point off every character.
    const int position = document()->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
    if (position < 0)
        return false;
    const QVariant attachment = attributesAtIndex(position).value(QJStyledText::attachmentAttribute);
    if (!attachment.isValid())
        return false;
    index = position;
    cell = attachment;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // The rectangle is the caret's at the attachment's position, in viewport coordinates.
    rect = cursorRect(cursor);
    return true;
}

bool RWTextView::reportAttachmentClick(const QMouseEvent &event, bool doubleClick)
{
    qsizetype index = 0;
    QVariant cell;
    QRectF rect;
    // Clicks without a delegate, with another button, or off an attachment are left to the editor.
    if (!m_delegate || event.button() != Qt::LeftButton || !attachmentAt(event.position(), index, cell, rect))
        return false;
    if (doubleClick)
        m_delegate->doubleClickedOnCell(this, cell, rect, index);
    else
        m_delegate->clickedOnCell(this, cell, rect, index);
    return true;
}

void RWTextView::mousePressEvent(QMouseEvent *event)
{
    // A click taken as an attachment click never reaches QTextEdit, so the cursor does not move.
    if (!reportAttachmentClick(*event, false))
        QTextEdit::mousePressEvent(event);
}

void RWTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!reportAttachmentClick(*event, true))
        QTextEdit::mouseDoubleClickEvent(event);
}

void RWTextView::insertFromMimeData(const QMimeData *source)
{
    // The plain form takes the characters only, whatever the clipboard offers.
    if (isPlain()) {
        // In plain mode a clipboard without text inserts nothing.
        if (source->hasText())
            insertPlainText(source->text());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}
