#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantMap>

#include <optional>

// One placeholder of a block template, with ICU's groups as they come: in the
// repeated argument group ICU keeps each group's last value, so the digits of an
// earlier argument can still stand in group 7 when a later one is quoted.
struct QJPlaceholder
{
    QString kind;
    int start = 0;
    int end = 0;
    QString text;         // group 0, the whole placeholder
    QString defaultText;  // group 3
    QString name;         // group 5
    QString digits;       // group 7
    QString quotedValue;  // group 9

    // The test that decides whether the placeholder's named arguments are read.
    bool hasNamedArguments() const { return !name.isEmpty() && (!digits.isEmpty() || !quotedValue.isEmpty()); }
};

// Finds placeholders and reads their named arguments. The placeholder language
// is deterministic (every choice is decided by the next character), so a linear
// reading finds where ICU's match at a candidate must end, and ICU is asked only
// on that region, under the template engine's time limit. A text scanned again
// from inside a span already read costs nothing more (see the stop finders), so
// no text makes the search quadratic.
class QJPlaceholderScanner
{
public:
    // The first placeholder (leftmost) of the first listed kind that has one;
    // none when no listed kind has one. Names that are no kind are skipped.
    static std::optional<QJPlaceholder> firstOf(const QStringList &kinds, const QString &text);

    // Replaces every placeholder of the listed kinds by "%index%", numbered from
    // firstIndex in the order instantiation binds them (all of the first listed
    // kind left to right, then the next kind's), and returns them in that order.
    // The text is the same as calling firstOf and replacing, over and over; it is
    // read once unless placeholders touch or hold one another. Each one's start
    // and end are where it stood in the text it was found in.
    static QList<QJPlaceholder> replaceAll(const QStringList &kinds, QString &text, int firstIndex);

    // Name to value text (digits or the quoted text) for every named argument in
    // the text; a name given twice keeps the later value. None when there is none.
    static std::optional<QVariantMap> namedArguments(const QString &placeholderText);
};
