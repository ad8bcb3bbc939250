#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QJTemplateContext;

// Smart-info tokens ("%id=title%", "%id=c+100%", "%id=link -href%"): each is
// replaced by the formatted value of its property.
class QJSmartInfoPass
{
public:
    // One round: every token of the text is formatted, and every occurrence of its
    // whole text replaced in match order (a value put in by an earlier replacement
    // is replaced again when it holds a later token's text). Answers the number of
    // replacements; 0 leaves the text as it was, also when the round would have
    // grown the text past QJTemplateLimits::maxTextLength.
    static int replaceSmartInfoIn(QString &text, QJTemplateContext &context, bool forPublish, const QString &path);

    // The callers' loop: rounds until one replaces nothing, at most
    // QJTemplateLimits::maxSmartInfoRounds. Answers the replacements of all rounds.
    static int replaceSmartInfoUntilDone(QString &text, QJTemplateContext &context, bool forPublish,
                                         const QString &path);

    // The region end of a token starting at candidate ("%id=" there), or -1 when
    // the text up to the first "%" cannot be a token.
    static int tokenSpan(QStringView text, int candidate);

private:
    // One token as the pattern reads it: its whole text, the property id, and
    // the operator and operand ("" when none).
    struct Token
    {
        QString whole;
        QString identifier;
        QString op;
        QString operand;
    };
    static QList<Token> tokensIn(const QString &text);

    // The token's value as the round puts it in, formatted once per whole text.
    static const QString &valueOf(const Token &token, QHash<QString, QString> &values, QJTemplateContext &context,
                                  bool forPublish, const QString &path);
    // The round in one reading of the text, where that is sure to give what
    // replacing token after token gives: every "%" of the text opens or closes
    // an occurrence of a token, no occurrence is followed by "i" or "%" (with
    // which a value could form another), and no value holds a "%". None, with
    // the values formatted so far kept, where it is not.
    static std::optional<int> replaceInOneReading(QString &text, const QList<Token> &tokens,
                                                  QHash<QString, QString> &values, QJTemplateContext &context,
                                                  bool forPublish, const QString &path);
    static void logTooLong();
};
