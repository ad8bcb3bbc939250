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
    // Without withCairn only the numbered tokens count.
    static std::optional<QString> place(const QString &text, qsizetype childCount, const Markup &markup,
                                        bool withCairn = true);
};
