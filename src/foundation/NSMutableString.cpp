#include "NSMutableString.h"

namespace {

// One pass over the original text: each match is copied out as the replacement
// and the search resumes after the match, so inserted text is never searched.
int replaceAll(QString &text, const QString &target, const QString &replacement, Qt::CaseSensitivity sensitivity)
{
    if (target.isEmpty())
        return 0;
    qsizetype match = text.indexOf(target, 0, sensitivity);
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
        match = text.indexOf(target, copied, sensitivity);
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
