/*
 * Tests for RWStyledTextConversion, which moves a QJStyledText into a QTextDocument and back, and
 * for RWTextView, which edits styled text through such a document. Attributes use keys such as
 * NSName and NSSize for fonts, and NSAlignment and NSTextLists for paragraph styles, built by the
 * small helpers at the top. A parameterized table checks that each kind of attribute, unknown keys
 * included, comes back unchanged after setDocumentText and then styledText. The other tests check
 * that document edits rewrite only what they touch, that alignment numbers map both ways, and how
 * the view's commands, lists, attachments, typing and undo show in the styled text.
 */
#include "host/RMHTML.h"
#include "host/RWLink.h"
#include "host/ui/RWStyledTextConversion.h"
#include "host/ui/RWTextView.h"
#include "support/QJTableTestNames.h"
#include "support/QJTestPictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A font attribute value: a map with the font's name and point size.
QVariantMap font(const QString &name, double size)
{
    return {{QStringLiteral("NSName"), name}, {QStringLiteral("NSSize"), size}};
}

// A paragraph style holding only an alignment number: 0 left, 1 right, 2 centred, 3 justified, 4
// natural, as the rows and tests below use them.
QVariantMap paragraph(int alignment)
{
    return {{QStringLiteral("NSAlignment"), alignment}};
}

// A small red PNG, 4 by 3 pixels, for attachment cases.
QByteArray pngBytes()
{
    return QJTestPngBytes(QSize(4, 3), Qt::red);
}

RWLink titledLink()
{
    RWLink link = RWLink::initWithHREF(QStringLiteral("https://example.org/a"), false);
    link.setTitle(QStringLiteral("A page"));
    return link;
}

QJStyledText styled(const QString &text, const QVariantMap &attributes)
{
    return QJStyledText(text, attributes);
}

// Puts the text into a fresh document and reads it back; any attribute the conversion drops or
// alters shows up as a difference.
QJStyledText roundTrip(const QJStyledText &text)
{
    QTextDocument document;
    RWStyledTextConversion::setDocumentText(document, text);
    return RWStyledTextConversion::styledText(document);
}

// name becomes the test's name through tableRowTestName.
struct RoundTripCase
{
    const char *name;
    QJStyledText text;
};

class RWStyledTextRoundTrip : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RWStyledTextRoundTrip, ComesBackEqual)
{
    EXPECT_EQ(roundTrip(GetParam().text), GetParam().text);
}

// Several runs and two paragraphs, so attributes must land on the right ranges. The break carries
// a natural style (4) that the words before it lack, and the second paragraph is centred (2).
QJStyledText mixedRuns()
{
    QJStyledText text(QStringLiteral("Plain "));
    text.append(QStringLiteral("bold"), {{QJStyledText::fontAttribute, font(QStringLiteral("Helvetica-Bold"), 12)}});
    text.append(QStringLiteral(" link"), {{QJStyledText::linkAttribute, QVariant::fromValue(titledLink())}});
    text.append(QStringLiteral("\n"), {{QJStyledText::paragraphStyleAttribute, paragraph(4)}});
    text.append(QStringLiteral("Centred"), {{QJStyledText::paragraphStyleAttribute, paragraph(2)}});
    return text;
}

// Each row sets one kind of attribute. FontWithoutSize, DoubleUnderlineStyle (9) and Subscript
// (-2) check values kept as given rather than set to a default. The three Link rows check a link
// object, a QUrl and a plain string. Separators mixes \n, U+2029, \r, U+2028 and \r\n, which must
// all come back as the same characters.
INSTANTIATE_TEST_SUITE_P(
    EveryAttribute, RWStyledTextRoundTrip,
    testing::Values(
        RoundTripCase{"Empty", QJStyledText()},
        RoundTripCase{"Plain", QJStyledText(QStringLiteral("Just words"))},
        RoundTripCase{"Font", styled("Face", {{QJStyledText::fontAttribute, font("Georgia-BoldItalic", 18.5)}})},
        RoundTripCase{"FontWithoutSize", styled("Face", {{QJStyledText::fontAttribute,
                                                          QVariantMap{{"NSName", "Times-Roman"}}}})},
        RoundTripCase{"Colours", styled("Red on yellow", {{QJStyledText::foregroundColorAttribute, QColor(200, 10, 10)},
                                                          {QJStyledText::backgroundColorAttribute, QColor(255, 255, 0)}})},
        RoundTripCase{"Underline", styled("Under", {{QJStyledText::underlineAttribute, 1}})},
        RoundTripCase{"DoubleUnderlineStyle", styled("Under", {{QJStyledText::underlineAttribute, 9}})},
        RoundTripCase{"Strikethrough", styled("Struck", {{QJStyledText::strikethroughAttribute, 1}})},
        RoundTripCase{"Superscript", styled("Up", {{QJStyledText::superscriptAttribute, 1}})},
        RoundTripCase{"Subscript", styled("Down", {{QJStyledText::superscriptAttribute, -2}})},
        RoundTripCase{"AlignmentLeft", styled("Left", {{QJStyledText::paragraphStyleAttribute, paragraph(0)}})},
        RoundTripCase{"AlignmentNatural", styled("Natural", {{QJStyledText::paragraphStyleAttribute, paragraph(4)}})},
        RoundTripCase{"AlignmentJustified", styled("Just", {{QJStyledText::paragraphStyleAttribute, paragraph(3)}})},
        RoundTripCase{"List", styled("Item", {{QJStyledText::paragraphStyleAttribute,
                                               QVariantMap{{"NSAlignment", 1},
                                                           {"NSTextLists", QVariantList{QVariantMap{
                                                                               {"NSMarkerFormat", "{decimal}."}}}}}}})},
        RoundTripCase{"LinkObject", styled("Link", {{QJStyledText::linkAttribute, QVariant::fromValue(titledLink())}})},
        RoundTripCase{"LinkURL", styled("Link", {{QJStyledText::linkAttribute, QUrl("https://example.org/u")}})},
        RoundTripCase{"LinkString", styled("Link", {{QJStyledText::linkAttribute, "https://example.org/s"}})},
        RoundTripCase{"Attachment",
                      QJStyledText::withAttachment(QVariantMap{{"name", "dot.png"}, {"data", pngBytes()}})},
        RoundTripCase{"IgnoreFormatting", styled("<b>raw</b>", {{QJStyledText::ignoreFormattingAttribute, true}})},
        RoundTripCase{"Markup", styled("Heading", {{QJStyledText::markupAttribute, "h2"}})},
        RoundTripCase{"UnknownKey", styled("Other", {{"RWSomethingElse", QVariantList{1, "two"}}})},
        RoundTripCase{"Separators", styled(QStringLiteral("a\nb\u2029c\rd\u2028e\r\nf"),
                                           {{QJStyledText::markupAttribute, "p"}})},
        RoundTripCase{"MixedRuns", mixedRuns()}),
    tableRowTestName<RoundTripCase>);

// Formats changed in the document come back as attributes; the rest stay.
TEST(RWStyledTextConversionTest, EditsInTheDocumentRewriteOnlyWhatChanged)
{
    // The base includes a markup value and an unknown key with no document format of their own;
    // they must stay on every run after the edits.
    const QVariantMap base{{QJStyledText::fontAttribute, font("Helvetica", 12)},
                           {QJStyledText::markupAttribute, "h3"},
                           {"RWSomethingElse", 7}};
    QTextDocument document;
    RWStyledTextConversion::setDocumentText(document, QJStyledText(QStringLiteral("one two\nthree"), base));
    QTextCursor cursor(&document);
    // Positions 4 to 7 select "two"; bold plus underline there should make the font Helvetica-Bold
    // and add underline 1.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontUnderline(true);
    cursor.mergeCharFormat(bold);
    // Position 9 is inside "three", the second paragraph, so only that block is centred.
    cursor.setPosition(9);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    const QJStyledText text = RWStyledTextConversion::styledText(document);
    ASSERT_EQ(text.string(), QStringLiteral("one two\nthree"));
    // Untouched text keeps exactly the base attributes.
    EXPECT_EQ(text.attributesAt(0), base);
    QVariantMap changed = base;
    changed.insert(QJStyledText::fontAttribute, font("Helvetica-Bold", 12));
    changed.insert(QJStyledText::underlineAttribute, 1);
    EXPECT_EQ(text.attributesAt(4), changed);
    QVariantMap centredBase = base;
    centredBase.insert(QJStyledText::paragraphStyleAttribute, paragraph(2));
    // The second paragraph gets paragraph(2) on top of the base.
    EXPECT_EQ(text.attributesAt(8), centredBase);
    EXPECT_EQ(text.attributesAt(7), base) << "the break belongs to the paragraph it ends";
}

TEST(RWStyledTextConversionTest, AlignmentNumbersMapBothWays)
{
    // Each number from 0 to 4 goes to a Qt alignment and back unchanged.
    for (int number : {0, 1, 2, 3, 4})
        EXPECT_EQ(RWStyledTextConversion::numberForAlignment(RWStyledTextConversion::alignmentForNumber(number)),
                  number);
    EXPECT_EQ(RWStyledTextConversion::alignment({}), Qt::AlignLeft) << "no paragraph style is natural";
}

// The text view's operations on the selection.
TEST(RWTextViewTest, SelectionOperationsEditAttributes)
{
    RWTextView view;
    const QVariantMap base{{QJStyledText::markupAttribute, "p"}};
    view.setStyledText(QJStyledText(QStringLiteral("alpha beta"), base));
    // A range is a start and a length: {6, 4} selects "beta".
    view.setSelectedRange({6, 4});
    EXPECT_EQ(view.selectedRange(), (RWTextView::Range{6, 4}));

    // underline toggles: the first call sets 1 on the selection only, and the second removes the
    // key.
    view.underline();
    EXPECT_EQ(view.attributesAtIndex(6).value(QJStyledText::underlineAttribute), 1);
    // Index 5 is the space before the selection, left as it was.
    EXPECT_EQ(view.attributesAtIndex(5), base);
    view.underline();
    EXPECT_FALSE(view.attributesAtIndex(6).contains(QJStyledText::underlineAttribute));

    // Markup and ignore-formatting are added to the selection side by side.
    view.applyMarkupAttributeToSelection(QStringLiteral("code"));
    view.applyIgnoreFormattingToSelection();
    const QVariantMap marked = view.attributesAtIndex(9);
    EXPECT_EQ(marked.value(QJStyledText::markupAttribute), "code");
    EXPECT_EQ(marked.value(QJStyledText::ignoreFormattingAttribute), true);

    // Only the font map's NSName is checked: the web-safe font sets that name.
    view.applyWebSafeFont(QStringLiteral("Verdana"));
    EXPECT_EQ(view.attributesAtIndex(6).value(QJStyledText::fontAttribute).toMap().value("NSName"), "Verdana");

    // Removing formatting empties every attribute in the selection, the base markup included; text
    // before it keeps the base.
    view.removeFormattingFromSelection();
    EXPECT_TRUE(view.attributesAtIndex(6).isEmpty());
    EXPECT_EQ(view.attributesAtIndex(0), base);
    EXPECT_TRUE(view.attributesAtIndex(10).isEmpty()) << "past the end";

    // alignRight acts on the whole paragraph around the selection, reports 1 and stores
    // paragraph(1).
    view.alignRight();
    EXPECT_EQ(view.alignment(), 1);
    EXPECT_EQ(view.styledText().attributesAt(0).value(QJStyledText::paragraphStyleAttribute), paragraph(1));
}

// Each paragraph's list as the view draws it: its marker style, or "-" for
// none, and "+" where it continues the paragraph before's list.
QString drawnLists(const RWTextView &view)
{
    QStringList shown;
    const QTextList *previous = nullptr;
    for (QTextBlock block = view.document()->firstBlock(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        // Qt's list styles are negative, ListDisc -1 and ListDecimal -4, so negating them gives
        // "1" and "4".
        shown << (!list ? QStringLiteral("-")
                        : (list == previous ? QStringLiteral("+") : QString::number(-int(list->format().style()))));
        // Remembering the last list lets the next block tell a continuation ("+") from a new list
        // of the same style.
        previous = list;
    }
    return shown.join(u' ');
}

// Exports with empty strings for the three arguments after the text and the body put in place of
// "%content%", reading html without checking ok().
QString exported(const QJStyledText &text)
{
    return RMHTML().exportAttributedString(text, QString(), QString(), QString(), QStringLiteral("%content%"),
                                           QStringLiteral("content"), nullptr).html;
}

// Lists set on paragraphs are drawn with their markers (1 disc, 4 decimal in
// drawnLists), come back in the styled text as the HTML export reads them,
// and follow what the editor shows when its own keys or a paste change them.
TEST(RWTextViewTest, ListsAreDrawnAndComeBackAsTheExportReadsThem)
{
    RWTextView view;
    view.setStyledText(QJStyledText(QStringLiteral("one\ntwo\nthree\nfour")));
    // In "one\ntwo\nthree\nfour", {1, 5} runs from inside "one" to inside "two", so both get the
    // bullet list; {9, 7} covers "three" and "four".
    view.setSelectedRange({1, 5});
    view.applyListToSelection(QStringLiteral("{disc}"));
    view.setSelectedRange({9, 7});
    view.applyListToSelection(QStringLiteral("{decimal}."));
    // First paragraph disc (1), second continues it, third decimal (4), fourth continues that.
    EXPECT_EQ(drawnLists(view), "1 + 4 +");
    const QJStyledText listed = view.styledText();
    EXPECT_EQ(exported(listed), "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n<ol>\n<li>three</li>\n<li>four</li>\n</ol>");

    // Another view draws the same lists, and the text comes back unchanged.
    RWTextView other;
    other.setStyledText(listed);
    EXPECT_EQ(drawnLists(other), "1 + 4 +");
    EXPECT_EQ(other.styledText(), listed);

    // Bulleting "three" joins the bullets above it.
    view.setSelectedRange({10, 0});
    // Position 10 is inside "three"; with a caret only that paragraph changes, and it joins the
    // bullet list above.
    view.applyListToSelection(QStringLiteral("{disc}"));
    EXPECT_EQ(drawnLists(view), "1 + + 4");
    // Out of the list in the middle: the items below start their own list.
    view.setSelectedRange({5, 0});
    // Position 5 is inside "two"; an empty marker format takes the paragraph out of its list.
    view.applyListToSelection(QString());
    EXPECT_EQ(drawnLists(view), "1 - 1 4");
    EXPECT_EQ(exported(view.styledText()),
              "<ul>\n<li>one</li>\n</ul>\n<p>two</p>\n<ul>\n<li>three</li>\n</ul>\n<ol>\n<li>four</li>\n</ol>");
    // Back in: the three bullets are one list again.
    view.applyListToSelection(QStringLiteral("{disc}"));
    EXPECT_EQ(drawnLists(view), "1 + + 4");

    // Backspace at the start of an item takes it out of its list, as Qt's
    // editor does; the text follows what is drawn.
    view.setSelectedRange({14, 0});
    // Position 14 is the start of "four", the last item.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &backspace);
    EXPECT_EQ(drawnLists(view), "1 + + -");
    // Leaving the list removes the paragraph style key from "four" entirely instead of leaving an
    // empty one.
    EXPECT_FALSE(view.styledText().attributesAt(14).contains(QJStyledText::paragraphStyleAttribute));

    // A pasted list comes in as a list of the text.
    RWTextView pasted;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<ol><li>first</li><li>second</li></ol>"));
    QGuiApplication::clipboard()->setMimeData(data);
    pasted.paste();
    // The pasted HTML ordered list becomes one decimal list of two items.
    EXPECT_EQ(drawnLists(pasted), "4 +");
    // The pasted paragraphs carry only NSTextLists, with no alignment key.
    EXPECT_EQ(pasted.styledText().attributesAt(0).value(QJStyledText::paragraphStyleAttribute),
              QVariant(QVariantMap{{"NSTextLists", QVariantList{QVariantMap{{"NSMarkerFormat", "{decimal}."}}}}}));
    EXPECT_EQ(exported(pasted.styledText()), "<ol>\n<li>first</li>\n<li>second</li>\n</ol>");
}

TEST(RWTextViewTest, CurrentMediaIsTheAttachmentSelectedAlone)
{
    RWTextView view;
    // An attachment is a map with a name and the raw image bytes.
    const QVariantMap picture{{"name", "dot.png"}, {"data", pngBytes()}};
    QJStyledText text(QStringLiteral("x"));
    text.append(QJStyledText::withAttachment(picture));
    view.setStyledText(text);
    // The picture sits at index 1 after "x"; a selection of exactly that one character answers it.
    view.setSelectedRange({1, 1});
    EXPECT_EQ(view.currentMedia(), QVariant(picture));
    view.setSelectedRange({0, 2});
    // A selection that also covers "x" answers an invalid variant.
    EXPECT_FALSE(view.currentMedia().isValid());
}

TEST(RWTextViewTest, TypingTakesThePreviousCharactersAttributesAndSubstitutesQuotes)
{
    RWTextView view;
    const QVariantMap base{{QJStyledText::markupAttribute, "h1"}};
    view.setStyledText(QJStyledText(QStringLiteral("Title"), base));
    view.setSelectedRange({5, 0});
    // With substitution on, typed straight double quotes become curly: the first opens (U+201C)
    // and the one after "a" closes (U+201D).
    view.setAutomaticQuoteSubstitutionEnabled(true);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent quote(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::ShiftModifier, QStringLiteral("\""));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Events are sent directly, so each key is handled at once in this order: space, quote, a,
    // quote.
    for (QKeyEvent *event : {&space, &quote, &letter, &quote})
        QCoreApplication::sendEvent(&view, event);
    // Every typed character takes the h1 markup of the character before it.
    EXPECT_EQ(view.styledText(), QJStyledText(QStringLiteral("Title \u201Ca\u201D"), base));
}

// The host's Edit menu finds the view's history by these names.
TEST(RWTextViewTest, ReportsItsOwnEditHistoryByName)
{
    RWTextView view;
    view.setStyledText(QJStyledText(QStringLiteral("kept")));
    // Queries go through the meta-object system by name; invokeMethod answers false if the view
    // has no invokable method of that name.
    const auto ask = [&view](const char *query) {
        bool answer = true;
        EXPECT_TRUE(QMetaObject::invokeMethod(&view, query, Q_RETURN_ARG(bool, answer)));
        return answer;
    };
    // Setting the text does not enter the undo history.
    EXPECT_FALSE(ask("canUndo"));
    view.insertPlainText(QStringLiteral("more "));
    EXPECT_TRUE(ask("canUndo"));
    // Undo removes the inserted text, leaves the original and makes redo available.
    EXPECT_TRUE(QMetaObject::invokeMethod(&view, "undo"));
    EXPECT_EQ(view.styledText(), QJStyledText(QStringLiteral("kept")));
    EXPECT_TRUE(ask("canRedo"));
}

} // namespace
