/*
 * Builds the preview's rewrite rules as pairs of target and replacement, then applies them in one
 * left-to-right scan. At each '<' or '@' the scan asks for the first rule whose target starts
 * there. It copies the text up to that point, writes the replacement and resumes after the target.
 * The result is a new string only when some rule matched.
 */
#include "nodes/QJPreviewFilter.h"

#include "nodes/QJNodeLiterals.h"

QJPreviewFilter &QJPreviewFilter::boxTag(const QString &tag, const QString &label)
{
    const QString name = tag.toLower();
    // The opening rule needs the name to end, so "<videos" is left alone while "<video>" and
    // "<video src" match. The closing target already ends in ">", so it needs no such check and
    // closes the comment and a div.
    m_rules.append({QLatin1Char('<') + name, QJNodeLiterals::format(QJNodeLiterals::previewBox, {label}), true});
    m_rules.append({QStringLiteral("</") + name + QLatin1Char('>'), QStringLiteral("--></div>"), false});
    return *this;
}

QJPreviewFilter &QJPreviewFilter::disableTag(const QString &tag)
{
    const QString name = tag.toLower();
    m_rules.append({QStringLiteral("</") + name, QStringLiteral("&lt;/") + name, false});
    m_rules.append({QLatin1Char('<') + name, QStringLiteral("&lt;") + name, false});
    return *this;
}

QJPreviewFilter &QJPreviewFilter::disableAt(const QString &word)
{
    const QString name = word.toLower();
    m_rules.append({QLatin1Char('@') + name, QStringLiteral("&#64;") + name, false});
    return *this;
}

QJPreviewFilter &QJPreviewFilter::fixFormTag(const QString &tag)
{
    const QString name = tag.toLower();
    // This matches as a plain prefix and appends the attribute after the name, so "<input type=x>"
    // becomes "<input tabindex='-1'  type=x>" with two spaces.
    m_rules.append({QLatin1Char('<') + name, QLatin1Char('<') + name + QStringLiteral(" tabindex='-1' "), false});
    return *this;
}

const QJPreviewFilter::Rule *QJPreviewFilter::ruleAt(QStringView rest) const
{
    // Rules are tried in the order they were added, and the first that matches wins.
    for (const Rule &rule : m_rules) {
        if (!rest.startsWith(rule.target, Qt::CaseInsensitive))
            continue;
        if (!rule.nameMustEnd)
            return &rule;
        // At the very end of the text the name has nothing after it to end it.
        if (rest.size() > rule.target.size()) {
            const QChar next = rest.at(rule.target.size());
            if (next.isSpace() || next == QLatin1Char('>'))
                return &rule;
        }
    }
    return nullptr;
}

QString QJPreviewFilter::apply(const QString &text) const
{
    // A null input gives an empty, non-null string.
    if (text.isNull())
        return QStringLiteral("");
    QString out;
    qsizetype copied = 0;
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        // Every target begins with '<' or '@', so no other character can start a match and ruleAt
        // is skipped for it.
        if (data[at] != QLatin1Char('<') && data[at] != QLatin1Char('@'))
            continue;
        const Rule *rule = ruleAt(QStringView(text).mid(at));
        if (!rule)
            continue;
        // out stays null until the first match, which is how the end of the scan tells whether
        // anything changed. The first match reserves about an eighth extra, so 800 characters
        // reserve 900.
        if (out.isNull())
            out.reserve(size + size / 8);
        out += QStringView(text).mid(copied, at - copied);
        out += rule->replacement;
        // Only the target is consumed. With at 10 and target "<video" (6 long), copied becomes 16
        // and at becomes 15, so the loop's ++at checks 16 next. The space or ">" after a boxed
        // name stays in the output.
        copied = at + rule->target.size();
        at = copied - 1;
    }
    if (out.isNull())
        return text; // nothing to change: the text is shared, not copied
    out += QStringView(text).mid(copied);
    return out;
}

const QJPreviewFilter &QJPreviewFilter::preview()
{
    // A function-local static, so the rules are built once, on first use, and C++ makes that first
    // initialisation run only once across threads.
    static const QJPreviewFilter filter = [] {
        QJPreviewFilter rules;
        rules.boxTag(QStringLiteral("object"), QStringLiteral("Flash"))
            .boxTag(QStringLiteral("video"), QStringLiteral("Video"))
            .boxTag(QStringLiteral("audio"), QStringLiteral("Audio"))
            .boxTag(QStringLiteral("iframe"), QStringLiteral("Frame"))
            .disableTag(QStringLiteral("script"))
            .disableTag(QStringLiteral("embed"))
            .disableAt(QStringLiteral("import"));
        for (const char *tag : {"input", "textarea", "select"})
            rules.fixFormTag(QLatin1String(tag));
        return rules;
    }();
    return filter;
}
