#pragma once

#include <QString>

#include <functional>
#include <optional>

// Puts a node's children in place of the child tokens of its own rendered
// text: every "%cairn%" (any letter case) gets all children's markup in order,
// and each ‘%<i>%’ (its first occurrence not overlapping an earlier claim) gets
// child i's. Only the node's own text is searched, in one pass, so a child's
// markup that holds a token is never mistaken for one, and the cost stays
// linear in the text.
class QJChildTokens
{
public:
    using Markup = std::function<QString(qsizetype index)>;

    // None when the text holds "%cairn%" (exact spelling) and there are no
    // children: the caller answers its empty placeholder instead.
    // Without withCairn only the numbered tokens count. Signs hidden by
    // hideTokens are written back as "%".
    static std::optional<QString> place(const QString &text, qsizetype childCount, const Markup &markup,
                                        bool withCairn = true);

    // A value put into the node's text (a property the user typed) never
    // places a child: each "%" of it that forms a child token, alone or with
    // the text around the value ("%0" at its end, "0%" at its start), is
    // hidden until place writes it back. The later steps of the token pass
    // still see every other "%" of the value.
    static QString hideTokens(const QString &value);

    // What stands for a hidden "%": a noncharacter, which no page holds (one
    // inside a value is written as U+FFFD).
    static constexpr char16_t hiddenSign = 0xFDD0;
};
