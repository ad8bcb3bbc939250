/*
 * Converts between a styled text (a string with attribute runs) and the QTextDocument the editor
 * shows. Each character format carries its run's full attribute map in a property, and what the
 * editor can draw (face, colours, underline, strike, shift, link, alignment and lists) is rebuilt
 * from that map. Reading back starts from the carried map and overwrites only what the shown
 * format now shows differently, so attributes the editor cannot draw survive an edit. Paragraph
 * breaks other than newline are remembered on the block they begin. Lists follow the paragraph
 * style's text lists, drawn as one QTextList per run of alike neighbouring paragraphs.
 * setDocumentText fills a document, styledText reads all of it back, and editAttributes rewrites a
 * range by going both ways.
 */
#include "RWStyledTextConversion.h"

#include "foundation/QJValueReader.h"
#include "host/RMTextAttributes.h"
#include "host/RWLink.h"

#include <QColor>
#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include <algorithm>

namespace {

using Attributes = QVariantMap;

// Characters that QTextCursor turns into paragraph breaks; all but "\n" are
// remembered on the paragraph they begin, so they come back as they were.
bool isBlockBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == u'\r' || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// The face as a character format shows it.
struct ShownFace
{
    QString family;
    // 0 when the format sets no point size, so two formats without a size compare equal.
    double size = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const ShownFace &, const ShownFace &) = default;
};

ShownFace shownFace(const QTextCharFormat &format)
{
    // Only the first family counts; an empty list gives an empty family.
    const QStringList families = format.fontFamilies().toStringList();
    return {families.value(0), format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : 0,
            format.fontWeight() >= QFont::Bold, format.fontItalic()};
}

QColor shownColor(const QTextCharFormat &format, int property)
{
    // An invalid QColor stands for no brush, which differs from any colour that is set.
    return format.hasProperty(property) ? format.brushProperty(property).color() : QColor();
}

QString linkHref(const QVariant &value)
{
    // A link attribute may be a link object, a URL or a plain string; anything else gives no href
    // and so no anchor.
    if (value.metaType() == QMetaType::fromType<RWLink>())
        return value.value<RWLink>().href();
    if (value.metaType() == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString shownHref(const QTextCharFormat &format)
{
    return format.isAnchor() ? format.anchorHref() : QString();
}

// The name a face of the family takes with these traits, in the platform's
// "Family-BoldItalic" form.
QString faceName(const QString &family, bool bold, bool italic)
{
    const QString base = family.isEmpty() ? QStringLiteral("Helvetica") : family;
    if (!bold && !italic)
        return base;
    // For example, ("Georgia", true, false) gives "Georgia-Bold" and ("", true, true) gives
    // "Helvetica-BoldItalic"; an empty family with no traits gives "Helvetica".
    return base + u'-' + (bold ? QStringLiteral("Bold") : QString()) + (italic ? QStringLiteral("Italic") : QString());
}

void setOrRemove(Attributes &attributes, const QString &name, const QVariant &value)
{
    // An invalid value removes the key, so clearing a shown style drops the attribute instead of
    // storing a null.
    if (value.isValid())
        attributes.insert(name, value);
    else
        attributes.remove(name);
}

QString attachmentResourceName(const QVariant &attachment)
{
    // Named by the SHA-1 of the picture's bytes, so equal pictures share one resource and an image
    // format's name finds the image added for it.
    const QByteArray data = attachment.toMap().value(QStringLiteral("data")).toByteArray();
    return QStringLiteral("attachment:") + QString::fromLatin1(
        QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// The widest a picture is shown in the editor.
constexpr int widestPicture = 400;

void addAttachmentResource(QTextDocument &document, const QVariant &attachment)
{
    const QUrl name(attachmentResourceName(attachment));
    // Already added: a picture repeated in the text is decoded and scaled only once.
    if (document.resource(QTextDocument::ImageResource, name).isValid())
        return;
    // Bytes that are not an image give a null QImage, which is still added under the name.
    QImage image = QImage::fromData(attachment.toMap().value(QStringLiteral("data")).toByteArray());
    // A 1000×600 picture becomes 400×240, keeping its aspect ratio; narrower pictures keep their
    // size.
    if (image.width() > widestPicture)
        image = image.scaledToWidth(widestPicture, Qt::SmoothTransformation);
    document.addResource(QTextDocument::ImageResource, name, image);
}

QTextBlockFormat blockFormat(const Attributes &firstCharacter, QChar separator)
{
    QTextBlockFormat format;
    format.setAlignment(RWStyledTextConversion::alignment(firstCharacter));
    // Newline is the default separator, so only other breaks add the property and plain blocks
    // stay unmarked.
    if (separator != u'\n')
        format.setProperty(RWStyledTextConversion::paragraphSeparatorProperty, int(separator.unicode()));
    return format;
}

QChar separatorOf(const QTextBlock &block)
{
    const QVariant value = block.blockFormat().property(RWStyledTextConversion::paragraphSeparatorProperty);
    // A block without the property reads as newline, the separator blockFormat leaves out.
    return value.isValid() ? QChar(char16_t(value.toInt())) : QChar(u'\n');
}

// A paragraph's list as the editor draws it: the innermost list's marker
// style and how deep it is nested (0: in no list).
struct ListShape
{
    QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
    qsizetype depth = 0;
    friend bool operator==(const ListShape &, const ListShape &) = default;
};

// The marker styles by the kinds the HTML export also numbers; any other kind
// ("hyphen", "check", ...) is a bulleted list there and a disc here.
const QHash<QString, QTextListFormat::Style> &listStyles()
{
    // Several kinds share one Qt style. A list is rewritten only when its shown shape differs from
    // the carried one, so an untouched octal list keeps its kind, while a list changed in the
    // editor is written back with markerFormat's kind for that style.
    static const QHash<QString, QTextListFormat::Style> styles = {
        {QStringLiteral("disc"), QTextListFormat::ListDisc},
        {QStringLiteral("circle"), QTextListFormat::ListCircle},
        {QStringLiteral("square"), QTextListFormat::ListSquare},
        {QStringLiteral("decimal"), QTextListFormat::ListDecimal},
        {QStringLiteral("decimal-leading-zero"), QTextListFormat::ListDecimal},
        {QStringLiteral("octal"), QTextListFormat::ListDecimal},
        {QStringLiteral("lower-alpha"), QTextListFormat::ListLowerAlpha},
        {QStringLiteral("lower-latin"), QTextListFormat::ListLowerAlpha},
        {QStringLiteral("upper-alpha"), QTextListFormat::ListUpperAlpha},
        {QStringLiteral("upper-latin"), QTextListFormat::ListUpperAlpha},
        {QStringLiteral("lower-roman"), QTextListFormat::ListLowerRoman},
        {QStringLiteral("upper-roman"), QTextListFormat::ListUpperRoman},
    };
    return styles;
}

// The marker format a list drawn in the style is written back with.
QString markerFormat(QTextListFormat::Style style)
{
    // Maps each style back to one kind; ListDisc and any style without its own case fall to
    // "{disc}".
    switch (style) {
    case QTextListFormat::ListCircle:
        return QStringLiteral("{circle}");
    case QTextListFormat::ListSquare:
        return QStringLiteral("{square}");
    case QTextListFormat::ListDecimal:
        // Ordered kinds are followed by a period; bullet kinds are not.
        return QStringLiteral("{decimal}.");
    case QTextListFormat::ListLowerAlpha:
        return QStringLiteral("{lower-alpha}.");
    case QTextListFormat::ListUpperAlpha:
        return QStringLiteral("{upper-alpha}.");
    case QTextListFormat::ListLowerRoman:
        return QStringLiteral("{lower-roman}.");
    case QTextListFormat::ListUpperRoman:
        return QStringLiteral("{upper-roman}.");
    default:
        return QStringLiteral("{disc}");
    }
}

QString markerFormatOf(const QVariant &list)
{
    return RMTextAttributes::styleField(list, QStringLiteral("NSMarkerFormat")).toString();
}

ListShape listShape(const Attributes &attributes)
{
    // Lists run from outermost to innermost, as setTextList builds them, so the count gives the
    // depth and the last entry's kind gives the style; unknown kinds draw as a disc.
    const QVariantList lists = RMTextAttributes::textLists(attributes.value(QJStyledText::paragraphStyleAttribute));
    if (lists.isEmpty())
        return {};
    const QString kind = RMTextAttributes::listMarkerKind(markerFormatOf(lists.last()));
    return {listStyles().value(kind, QTextListFormat::ListDisc), lists.size()};
}

ListShape shownListShape(const QTextList *list)
{
    if (!list)
        return {};
    // The list's indent stands for the depth; it is at least 1, so any list differs from no list.
    return {list->format().style(), std::max(1, list->format().indent())};
}

void leaveList(const QTextBlock &block, QTextList &list)
{
    // The paragraph's own indent before removal, restored below.
    const int indent = block.blockFormat().indent();
    // Whether list items come before this paragraph; if it was the first item, nothing after it
    // needs splitting off.
    const bool inside = block.previous().isValid() && block.previous().textList() == &list;
    list.remove(block);
    // The list's indent moved onto the paragraph, which keeps its own.
    QTextBlockFormat format = block.blockFormat();
    format.setIndent(indent);
    QTextCursor(block).setBlockFormat(format);
    // A list never spans a paragraph outside it: the items after the gap
    // start a list of their own, numbered afresh as the HTML numbers them.
    if (!inside)
        return;
    QTextList *rest = nullptr;
    // Each later item of the old list moves to a new list, which the first of them creates with
    // the old list's format; the walk stops at the first paragraph outside the old list.
    for (QTextBlock after = block.next(); after.isValid() && after.textList() == &list; after = after.next()) {
        if (rest)
            rest->add(after);
        else
            rest = QTextCursor(after).createList(list.format());
    }
}

// Draws the paragraph in the list its attributes ask for, joining the list of
// a neighbour drawn alike (and merging the two neighbours' lists when it
// joins them).
void showList(const QTextBlock &block, const ListShape &wanted)
{
    QTextList *current = block.textList();
    // A paragraph already drawn as wanted is left alone, so unchanged lists keep their numbering.
    if (shownListShape(current) == wanted)
        return;
    if (current)
        leaveList(block, *current);
    if (wanted.depth == 0)
        return;
    QTextList *joined = nullptr;
    // The previous paragraph is tried first: the paragraph joins the list above it, and if the one
    // below matches too, that list's items move into the same list.
    for (const QTextBlock &neighbour : {block.previous(), block.next()}) {
        QTextList *list = neighbour.isValid() ? neighbour.textList() : nullptr;
        // Skips a neighbour with no list, one already in the joined list, or one drawn
        // differently.
        if (!list || list == joined || shownListShape(list) != wanted)
            continue;
        if (!joined) {
            list->add(block);
            joined = list;
            continue;
        }
        // The emptied list is deleted with its last item: count first.
        for (int left = list->count(); left > 0; --left)
            joined->add(list->item(0));
    }
    if (!joined) {
        // No alike neighbour, so a new list is made in the wanted style, with its indent holding
        // the depth that shownListShape reads back.
        QTextListFormat format;
        format.setStyle(wanted.style);
        format.setIndent(int(wanted.depth));
        QTextCursor(block).createList(format);
    }
}

// Calls visit with the position, length, attributes and characters of every
// piece of the document between start and end, paragraph breaks included.
template <class Visit>
void visitPieces(const QTextDocument &document, qsizetype start, qsizetype end, Visit visit)
{
    QTextBlock previous;
    for (QTextBlock block = document.firstBlock(); block.isValid(); previous = block, block = block.next()) {
        const qsizetype position = block.position();
        // Blocks past end, and the breaks before them, are out of range.
        if (position > end)
            break;
        // The break that ends the previous paragraph sits just before this block. It is reported
        // with this block's char format, the previous block's list and alignment, and this block's
        // stored separator. For "ab" then "cd", the second block starts at 3, so the break is
        // position 2, length 1.
        if (previous.isValid() && position - 1 >= start && position - 1 < end)
            visit(position - 1, 1, RWStyledTextConversion::attributes(block.charFormat(), previous),
                  QString(separatorOf(block)));
        // Skips the text of a block that ends at or before start; the break after it is handled
        // with the next block.
        if (position + block.length() - 1 <= start)
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype from = std::max<qsizetype>(fragment.position(), start);
            const qsizetype to = std::min<qsizetype>(fragment.position() + fragment.length(), end);
            // Each fragment is clipped to start..end; a fragment at 5 of length 5 within range
            // 7..20 gives position 7, length 3, text mid(2, 3).
            if (from < to)
                visit(from, to - from, RWStyledTextConversion::attributes(fragment.charFormat(), block),
                      fragment.text().mid(from - fragment.position(), to - from));
        }
    }
}

} // namespace

// Numbers 0 to 3 are left, right, centre and justified. 0 adds AlignAbsolute so it stays left in
// right-to-left text. Any other number gives plain AlignLeft, which Qt mirrors in right-to-left
// text.
Qt::Alignment RWStyledTextConversion::alignmentForNumber(int number)
{
    switch (number) {
    case 0:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case 1:
        return Qt::AlignRight;
    case 2:
        return Qt::AlignHCenter;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// The flags are tested in this order because an alignment may hold several: centre wins over
// justify, and justify over right. Left gives 0 only with AlignAbsolute and 4 otherwise, so each
// result of alignmentForNumber for 0 to 4 maps back to its number.
int RWStyledTextConversion::numberForAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return 2;
    if (alignment & Qt::AlignJustify)
        return 3;
    if (alignment & Qt::AlignRight)
        return 1;
    return alignment & Qt::AlignAbsolute ? 0 : 4;
}

// A paragraph style without an alignment number reads as 4, plain left.
Qt::Alignment RWStyledTextConversion::alignment(const Attributes &attributes)
{
    return alignmentForNumber(QJValueReader::intValue(RMTextAttributes::styleField(
                                  attributes.value(QJStyledText::paragraphStyleAttribute), QStringLiteral("NSAlignment")))
                                  .value_or(4));
}

QTextCharFormat RWStyledTextConversion::charFormat(const Attributes &attributes)
{
    QTextCharFormat format;
    // A picture run becomes an image format named by its bytes, the same name
    // addAttachmentResource stores the image under; the other attributes are added onto it.
    if (const QVariant attachment = attributes.value(QJStyledText::attachmentAttribute); attachment.isValid()) {
        QTextImageFormat image;
        image.setName(attachmentResourceName(attachment));
        format = image;
    }
    const RMTextAttributes::FontFace face = RMTextAttributes::fontFace(attributes.value(QJStyledText::fontAttribute));
    if (!face.name.isEmpty()) {
        // The family is the part of the face name before the first hyphen, and the traits come
        // from the words in the name: "Georgia-BoldItalic" gives Georgia, bold and italic.
        format.setFontFamilies({face.name.section(u'-', 0, 0)});
        if (face.name.contains(QStringLiteral("Bold")))
            format.setFontWeight(QFont::Bold);
        if (face.name.contains(QStringLiteral("Italic")) || face.name.contains(QStringLiteral("Oblique")))
            format.setFontItalic(true);
    }
    // Sizes outside 0 to 10000 are left unset, so the document's default size applies.
    if (face.size > 0 && face.size < 10000)
        format.setFontPointSize(face.size);
    const QVariant foreground = attributes.value(QJStyledText::foregroundColorAttribute);
    // Only a valid QColor value is shown; colours stored in other forms stay only in the carried
    // map.
    if (foreground.metaType() == QMetaType::fromType<QColor>() && foreground.value<QColor>().isValid())
        format.setForeground(foreground.value<QColor>());
    const QVariant background = attributes.value(QJStyledText::backgroundColorAttribute);
    if (background.metaType() == QMetaType::fromType<QColor>() && background.value<QColor>().isValid())
        format.setBackground(background.value<QColor>());
    // Any nonzero style number shows as a single underline.
    if (QJValueReader::intValue(attributes.value(QJStyledText::underlineAttribute)).value_or(0) != 0)
        format.setFontUnderline(true);
    if (QJValueReader::intValue(attributes.value(QJStyledText::strikethroughAttribute)).value_or(0) != 0)
        format.setFontStrikeOut(true);
    // A positive shift shows as superscript and a negative one as subscript, whatever its size.
    const int shift = QJValueReader::intValue(attributes.value(QJStyledText::superscriptAttribute)).value_or(0);
    if (shift != 0)
        format.setVerticalAlignment(shift > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
    if (const QString href = linkHref(attributes.value(QJStyledText::linkAttribute)); !href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(href);
    }
    // The full map travels with the format so that attributes() can recover what the format cannot
    // show; an empty map leaves the property unset.
    if (!attributes.isEmpty())
        format.setProperty(attributesProperty, attributes);
    return format;
}

Attributes RWStyledTextConversion::attributes(const QTextCharFormat &format, const QTextBlockFormat &block)
{
    // Starts from the map the format was built from; a format that never carried one starts from
    // an empty map.
    Attributes attributes = format.property(attributesProperty).toMap();
    // Rebuilds what the carried map would show, so only properties that now differ are written
    // back and the stored font's other details survive.
    const QTextCharFormat carried = charFormat(attributes);
    if (const ShownFace face = shownFace(format); face != shownFace(carried)) {
        // For example, a stored Georgia 12 that the user makes bold is written back as NSName
        // "Georgia-Bold" with NSSize 12.
        QVariantMap font{{QStringLiteral("NSName"), faceName(face.family, face.bold, face.italic)}};
        const double size = face.size > 0 ? face.size
                                          : RMTextAttributes::fontFace(attributes.value(QJStyledText::fontAttribute)).size;
        if (size > 0)
            font.insert(QStringLiteral("NSSize"), size);
        attributes.insert(QJStyledText::fontAttribute, font);
    }
    for (const auto &[property, name] : {std::pair{int(QTextFormat::ForegroundBrush), QJStyledText::foregroundColorAttribute},
                                         std::pair{int(QTextFormat::BackgroundBrush), QJStyledText::backgroundColorAttribute}}) {
        // A colour removed in the editor (no brush) drops the attribute.
        if (const QColor color = shownColor(format, property); color != shownColor(carried, property))
            setOrRemove(attributes, name, color.isValid() ? QVariant(color) : QVariant());
    }
    if (format.fontUnderline() != carried.fontUnderline())
        setOrRemove(attributes, QJStyledText::underlineAttribute, format.fontUnderline() ? QVariant(1) : QVariant());
    if (format.fontStrikeOut() != carried.fontStrikeOut())
        setOrRemove(attributes, QJStyledText::strikethroughAttribute, format.fontStrikeOut() ? QVariant(1) : QVariant());
    if (format.verticalAlignment() != carried.verticalAlignment()) {
        const auto shift = format.verticalAlignment();
        setOrRemove(attributes, QJStyledText::superscriptAttribute,
                    shift == QTextCharFormat::AlignSuperScript ? QVariant(1)
                    : shift == QTextCharFormat::AlignSubScript ? QVariant(-1)
                                                                : QVariant());
    }
    // A link typed or changed in the editor becomes an external link to its href; an unchanged
    // anchor keeps the stored link, with its internal flag and name.
    if (const QString href = shownHref(format); href != shownHref(carried))
        setOrRemove(attributes, QJStyledText::linkAttribute,
                    href.isEmpty() ? QVariant() : QVariant::fromValue(RWLink::initWithHREF(href, false)));
    // Only a changed alignment rewrites the paragraph style, through paragraphStyle, which reduces
    // a non-map style to its alignment and lists.
    if (block.alignment() != alignment(attributes)) {
        QVariantMap changed = paragraphStyle(attributes);
        changed.insert(QStringLiteral("NSAlignment"), numberForAlignment(block.alignment()));
        attributes.insert(QJStyledText::paragraphStyleAttribute, changed);
    }
    return attributes;
}

Attributes RWStyledTextConversion::attributes(const QTextCharFormat &format, const QTextBlock &block)
{
    Attributes attributes = RWStyledTextConversion::attributes(format, block.blockFormat());
    // Lists live on the block, so only this overload, which is given the whole block, can compare
    // them; a paragraph now outside any list clears NSTextLists.
    if (const ListShape shown = shownListShape(block.textList()); shown != listShape(attributes))
        setTextList(attributes, shown.depth > 0 ? markerFormat(shown.style) : QString(), shown.depth);
    return attributes;
}

QVariantMap RWStyledTextConversion::paragraphStyle(const Attributes &attributes)
{
    const QVariant style = attributes.value(QJStyledText::paragraphStyleAttribute);
    // A style already in map form is returned whole; any other form is rebuilt with just its
    // alignment and each list's marker format, the parts the editor changes.
    if (style.typeId() == QMetaType::QVariantMap)
        return style.toMap();
    QVariantMap known;
    if (const QVariant number = RMTextAttributes::styleField(style, QStringLiteral("NSAlignment")); number.isValid())
        known.insert(QStringLiteral("NSAlignment"), number);
    QVariantList lists;
    for (const QVariant &list : RMTextAttributes::textLists(style))
        lists << QVariantMap{{QStringLiteral("NSMarkerFormat"), markerFormatOf(list)}};
    if (!lists.isEmpty())
        known.insert(QStringLiteral("NSTextLists"), lists);
    return known;
}

void RWStyledTextConversion::setTextList(Attributes &attributes, const QString &marker, qsizetype depth)
{
    QVariantMap style = paragraphStyle(attributes);
    const QVariantList outer = RMTextAttributes::textLists(style);
    // An empty marker or a depth below 1 means no list.
    if (marker.isEmpty() || depth < 1) {
        style.remove(QStringLiteral("NSTextLists"));
    } else {
        QVariantList lists;
        // Outer levels keep their stored markers, and levels deeper than before take the new
        // marker. A stored "{disc}" with marker "{decimal}." and depth 3 gives {disc}, {decimal}.
        // and {decimal}.
        for (qsizetype level = 0; level + 1 < depth; ++level)
            lists << QVariantMap{{QStringLiteral("NSMarkerFormat"),
                                  level < outer.size() ? markerFormatOf(outer.at(level)) : marker}};
        lists << QVariantMap{{QStringLiteral("NSMarkerFormat"), marker}};
        style.insert(QStringLiteral("NSTextLists"), lists);
    }
    // A style left empty is dropped, so plain paragraphs carry no paragraph style.
    if (style.isEmpty())
        attributes.remove(QJStyledText::paragraphStyleAttribute);
    else
        attributes.insert(QJStyledText::paragraphStyleAttribute, style);
}

void RWStyledTextConversion::setDocumentText(QTextDocument &document, const QJStyledText &text)
{
    QTextCursor cursor(&document);
    // One edit block, so replacing the whole text is a single undo step.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The first paragraph takes its settings from the first character, as each later one does from
    // the character after its break.
    cursor.setBlockFormat(blockFormat(text.attributesAt(0), u'\n'));
    cursor.setBlockCharFormat(charFormat(text.attributesAt(0)));
    showList(cursor.block(), listShape(text.attributesAt(0)));
    const QString &characters = text.string();
    qsizetype start = 0;
    for (const QJStyledText::Run &run : text.runs()) {
        const QTextCharFormat format = charFormat(run.attributes);
        if (const QVariant attachment = run.attributes.value(QJStyledText::attachmentAttribute); attachment.isValid())
            addAttachmentResource(document, attachment);
        // Runs cover the string back to back: each spans run.length characters from where the last
        // one ended.
        const qsizetype end = start + run.length;
        qsizetype pieceStart = start;
        // Splits the run at each break. The text before a break is inserted in the run's format,
        // and the break starts a new block; when i reaches end, the run's tail is written with no
        // break. A run "ab\ncd" inserts "ab", then a block, then "cd".
        for (qsizetype i = start; i <= end; ++i) {
            if (i < end && !isBlockBreak(characters.at(i)))
                continue;
            if (i > pieceStart)
                cursor.insertText(characters.mid(pieceStart, i - pieceStart), format);
            if (i < end) {
                // The new paragraph's alignment and list come from the character after the break,
                // and the break itself is stored on it unless it is a newline.
                cursor.insertBlock(blockFormat(text.attributesAt(i + 1), characters.at(i)), format);
                showList(cursor.block(), listShape(text.attributesAt(i + 1)));
            }
            pieceStart = i + 1;
        }
        start = end;
    }
    cursor.endEditBlock();
}

QJStyledText RWStyledTextConversion::styledText(const QTextDocument &document)
{
    QJStyledText text;
    // characterCount() includes the document's final paragraph separator, so stopping one short
    // keeps the text from gaining a trailing break.
    visitPieces(document, 0, document.characterCount() - 1,
                [&](qsizetype, qsizetype, const Attributes &attributes, const QString &characters) {
                    text.append(characters, attributes);
                });
    return text;
}

void RWStyledTextConversion::editAttributes(QTextCursor &cursor, qsizetype start, qsizetype end,
                                            const std::function<void(Attributes &)> &edit)
{
    QTextDocument &document = *cursor.document();
    struct Piece
    {
        qsizetype position;
        qsizetype length;
        Attributes attributes;
    };
    std::vector<Piece> pieces;
    // Every piece is read before any is written, because writing formats and lists reshapes the
    // fragments and blocks that visitPieces walks.
    visitPieces(document, start, end, [&](qsizetype position, qsizetype length, Attributes attributes, const QString &) {
        edit(attributes);
        pieces.push_back({position, length, std::move(attributes)});
    });
    cursor.beginEditBlock();
    QTextCursor piece(&document);
    for (const Piece &each : pieces) {
        piece.setPosition(int(each.position));
        piece.setPosition(int(each.position + each.length), QTextCursor::KeepAnchor);
        // The piece's characters get a format rebuilt from the edited map, which it also carries.
        piece.setCharFormat(charFormat(each.attributes));
        const QTextBlock block = document.findBlock(int(each.position));
        // Paragraph settings are applied once per paragraph, from the piece at its first position;
        // for an empty paragraph, that piece is the break that ends it.
        if (block.position() != each.position)
            continue;
        if (block.blockFormat().alignment() != alignment(each.attributes)) {
            QTextBlockFormat format = block.blockFormat();
            format.setAlignment(alignment(each.attributes));
            piece.setBlockFormat(format);
        }
        // Joining or leaving lists changes no text positions, so the positions of the pieces still
        // to come stay valid.
        showList(block, listShape(each.attributes));
    }
    cursor.endEditBlock();
}
