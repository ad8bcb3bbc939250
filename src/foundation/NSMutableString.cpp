#include "NSMutableString.h"

#include "QJLiteralSearch.h"

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

// The next place of target at or after from. Template targets are short and
// begin with a "%" that is rare in the text: only the places of the first
// character are compared (QJLiteralSearch), where a string search hashes (and,
// ignoring case, folds) every position. Ignoring case, that holds only for a
// first character that nothing else folds to: ASCII, and not a letter.
qsizetype find(const QString &text, const QString &target, qsizetype from, Qt::CaseSensitivity sensitivity)
{
    if (sensitivity == Qt::CaseSensitive)
        return QJLiteralSearch::indexOf(text, target, from);
    const char16_t first = target.front().unicode();
    if (first >= 0x80 || isAsciiLetter(first))
        return text.indexOf(target, from, sensitivity);
    const QStringView view(text);
    const QStringView firstUnit(&first, 1);
    for (qsizetype at = QJLiteralSearch::indexOf(view, firstUnit, from); at >= 0 && at <= view.size() - target.size();
         at = QJLiteralSearch::indexOf(view, firstUnit, at + 1)) {
        if (view.sliced(at, target.size()).compare(target, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

// One pass over the original text: each match is copied out as the replacement
// and the search resumes after the match, so inserted text is never searched.
int replaceAll(QString &text, const QString &target, const QString &replacement, Qt::CaseSensitivity sensitivity)
{
    if (target.isEmpty())
        return 0;
    qsizetype match = find(text, target, 0, sensitivity);
    if (match < 0)
        return 0;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    int count = 0;
    while (match >= 0) {
        result.append(QStringView(text).mid(copied, match - copied));
        result.append(replacement);
        copied = match + target.size();
        ++count;
        match = find(text, target, copied, sensitivity);
    }
    result.append(QStringView(text).mid(copied));
    text = result;
    return count;
}

} // namespace

namespace NSMutableString {

int replaceOccurrencesOfString(QString &text, const QString &target, const QString &replacement)
{
    return replaceAll(text, target, replacement, Qt::CaseSensitive);
}

int replace(QString &text, const QString &target, const QString &replacement)
{
    return replaceAll(text, target, replacement, Qt::CaseInsensitive);
}

} // namespace NSMutableString
