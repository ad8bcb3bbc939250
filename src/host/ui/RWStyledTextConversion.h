#pragma once

#include "foundation/QJStyledText.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QVariantMap>

#include <functional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// Styled text in and out of a QTextDocument without loss. Every character's
// whole attribute dictionary rides in its character format (a user property),
// and the formats the document shows are derived from it: the face, colours,
// underline, strike-through, raised or lowered text, links, pictures, the
// paragraph's alignment and the lists it sits in (drawn with their markers).
// Reading back starts from the carried dictionary and rewrites only the
// attributes whose shown form was changed in the document, so attributes the
// document has no place for (markup elements, "ignore formatting", link
// objects, unknown keys, list markers it draws alike) come back unchanged, and
// a text that was not edited comes back equal to what went in.
class RWStyledTextConversion
{
public:
    // The user properties of the formats.
    static constexpr int attributesProperty = QTextFormat::UserProperty + 1;
    // On a block format: the block begins after a U+2029 rather than a "\n".
    static constexpr int paragraphSeparatorProperty = QTextFormat::UserProperty + 2;

    // Replaces the document's contents with the text (one undoable step when
    // the document records undo).
    static void setDocumentText(QTextDocument &document, const QJStyledText &text);
    static QJStyledText styledText(const QTextDocument &document);

    // The shown format of a character with these attributes, carrying them.
    static QTextCharFormat charFormat(const QVariantMap &attributes);
    // The alignment a paragraph with this first character's attributes shows.
    static Qt::Alignment alignment(const QVariantMap &attributes);
    // The attributes a character of this format, in a paragraph of this
    // format, stands for.
    static QVariantMap attributes(const QTextCharFormat &format, const QTextBlockFormat &block);
    // The same with the paragraph's list as the document shows it: a list
    // the editor took away or added (by a key, by pasting) wins over the one
    // the characters carry.
    static QVariantMap attributes(const QTextCharFormat &format, const QTextBlock &block);

    // The paragraph style of the attributes as a dictionary to change; an
    // archived style becomes one holding the fields the editor shows, its
    // alignment and its lists.
    static QVariantMap paragraphStyle(const QVariantMap &attributes);
    // Puts the paragraph in a list with the marker format ("{disc}",
    // "{decimal}.") at the depth, keeping the outer lists the style names;
    // an empty marker format takes it out of every list.
    static void setTextList(QVariantMap &attributes, const QString &markerFormat, qsizetype depth = 1);

    // The platform's alignment numbers (0 left, 1 right, 2 centre, 3
    // justified, 4 natural) and Qt's.
    static Qt::Alignment alignmentForNumber(int number);
    static int numberForAlignment(Qt::Alignment alignment);

    // Rewrites the attributes of every character in [start, end) through
    // edit; a paragraph takes the alignment and the list its first
    // character's new attributes give.
    static void editAttributes(QTextCursor &cursor, qsizetype start, qsizetype end,
                               const std::function<void(QVariantMap &)> &edit);
};
