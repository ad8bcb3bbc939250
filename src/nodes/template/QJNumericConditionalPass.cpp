#include "QJNumericConditionalPass.h"

#include "QJConditionalSearch.h"
#include "QJNumericConditionalReader.h"
#include "QJTemplateScan.h"

#include "foundation/NSMutableString.h"

namespace {

// Mode tags never hold a value; every other tag is read.
bool mayHoldValue(QStringView tag)
{
    return !tag.endsWith(u"edit]%") && !tag.endsWith(u"preview]%") && !tag.endsWith(u"publish]%");
}

} // namespace

int QJNumericConditionalPass::replaceNumericConditionsIn(QString &text)
{
    QJConditionalSearch search;
    return replaceNumericConditionsIn(text, search);
}

int QJNumericConditionalPass::replaceNumericConditionsIn(QString &text, QJConditionalSearch &search)
{
    QJTemplateMatch match;
    const auto read = [&text](qsizetype start, QJTemplateMatch *found) {
        return QJNumericConditionalReader::readAt(text, start, found) ? QJTemplateScan::Attempt::Matched
                                                                      : QJTemplateScan::Attempt::NoMatch;
    };
    if (!search.find(read, 3, mayHoldValue, text, &match, nullptr))
        return 0;
    const QString &value = match.groups.at(2);
    bool truth = !(value.isEmpty() || value == u"0" || value == u"False");
    if (match.groups.at(1) == u"!")
        truth = !truth;
    const QString &whole = match.groups.at(0);
    const QString &kept = truth ? match.groups.at(3) : match.groups.at(5);
    const int count = NSMutableString::replaceOccurrencesOfString(text, whole, kept);
    // Copies of a match never overlap it and never follow it (each would begin
    // with a "%[if" after the tag), so the match was replaced last, moved back by
    // the copies before it.
    const qsizetype start = match.start - qsizetype(count - 1) * (whole.size() - kept.size());
    search.conditionalReplaced(text, start, kept.size(), count > 1);
    return count;
}
