#pragma once

#include <QList>
#include <QString>

// Rewrites block markup for the editing preview: media boxed and commented
// out, scripts and embeds shown as text, style-sheet imports escaped, form
// controls taken out of the tab order. Every rule compares without regard to
// case and puts the name in lower case.
//
// All rules run in one scan of the text. Running them one after another as
// separate replace-alls gives the same text, because no replacement starts
// with a space or ">" and none makes a new match with what surrounds it; one
// scan just avoids copying a block's markup once per rule.
class QJPreviewFilter
{
public:
    // ‘<tag’ followed by white space or ">" becomes the labelled box opening
    // (that character stays, inside the comment); ‘</tag>’ closes the comment.
    QJPreviewFilter &boxTag(const QString &tag, const QString &label);
    // ‘<tag’ and ‘</tag’ get an escaped bracket.
    QJPreviewFilter &disableTag(const QString &tag);
    // ‘@word’ gets an escaped at sign.
    QJPreviewFilter &disableAt(const QString &word);
    // ‘<tag’ gets tabindex -1.
    QJPreviewFilter &fixFormTag(const QString &tag);

    QString apply(const QString &text) const;

    // The preview's rules, in their order.
    static const QJPreviewFilter &preview();

private:
    struct Rule
    {
        QString target;
        QString replacement;
        bool nameMustEnd; // the target counts only before white space or ">"
    };

    const Rule *ruleAt(QStringView rest) const;

    QList<Rule> m_rules;
};
