#pragma once

#include "foundation/QJStyledText.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QVariantMap>

#include <functional>

class QTextCursor;
class QTextDocument;

// Styled text in and out of a QTextDocument without loss. Every character's
// whole attribute dictionary rides in its character format (a user property),
// and the formats the document shows are derived from it: the face, colours,
// underline, strike-through, raised or lowered text, links, pictures and the
// paragraph's alignment. Reading back starts from the carried dictionary and
// rewrites only the attributes whose shown form was changed in the document,
// so attributes the document has no place for (markup elements, "ignore
// formatting", link objects, unknown keys) come back unchanged, and a text
// that was not edited comes back equal to what went in.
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

    // The platform's alignment numbers (0 left, 1 right, 2 centre, 3
    // justified, 4 natural) and Qt's.
    static Qt::Alignment alignmentForNumber(int number);
    static int numberForAlignment(Qt::Alignment alignment);

    // Rewrites the attributes of every character in [start, end) through
    // edit; a paragraph takes the alignment its first character's new
    // attributes give.
    static void editAttributes(QTextCursor &cursor, qsizetype start, qsizetype end,
                               const std::function<void(QVariantMap &)> &edit);
};
