#include "nodes/QJChildTokens.h"

#include <QList>

#include <algorithm>
#include <vector>

namespace {

struct Claim
{
    qsizetype start;
    qsizetype length;
    qsizetype child; // -1: every child ("%cairn%")
};

bool overlaps(const QList<Claim> &claims, qsizetype start, qsizetype length)
{
    return std::any_of(claims.begin(), claims.end(), [&](const Claim &claim) {
        return start < claim.start + claim.length && claim.start < start + length;
    });
}

} // namespace

std::optional<QString> QJChildTokens::place(const QString &text, qsizetype childCount, const Markup &markup, bool withCairn)
{
    static const QString cairn = QStringLiteral("%cairn%");
    QList<Claim> claims;
    if (withCairn && text.contains(cairn, Qt::CaseSensitive)) {
        if (childCount == 0)
            return std::nullopt;
        for (qsizetype at = text.indexOf(cairn, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(cairn, at + cairn.size(), Qt::CaseInsensitive))
            claims.append({at, cairn.size(), -1});
    }
    for (qsizetype i = 0; i < childCount; ++i) {
        const QString token = QStringLiteral("%%1%").arg(i);
        for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
            if (!overlaps(claims, at, token.size())) {
                claims.append({at, token.size(), i});
                break;
            }
        }
    }
    if (claims.isEmpty())
        return text;
    std::sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) { return a.start < b.start; });

    std::vector<std::optional<QString>> rendered(static_cast<size_t>(childCount));
    const auto child = [&](qsizetype i) -> const QString & {
        auto &slot = rendered[size_t(i)];
        if (!slot)
            slot = markup(i);
        return *slot;
    };
    // Children are rendered first, in claim order, so that the whole text can
    // be sized once: a page's markup runs to megabytes, and growing it piece by
    // piece copies it over and over.
    QString all;
    bool allMade = false;
    qsizetype total = text.size();
    for (const Claim &claim : std::as_const(claims)) {
        if (claim.child >= 0) {
            total += child(claim.child).size() - claim.length;
            continue;
        }
        if (!allMade) {
            qsizetype allSize = 0;
            for (qsizetype i = 0; i < childCount; ++i)
                allSize += child(i).size();
            if (allSize > 0) // reserving makes a null text empty, which callers tell apart
                all.reserve(allSize);
            for (qsizetype i = 0; i < childCount; ++i)
                all += child(i);
            allMade = true;
        }
        total += all.size() - claim.length;
    }
    if (claims.size() == 1 && claims.front().child < 0 && claims.front().length == text.size())
        return all;

    QString out;
    if (total > 0)
        out.reserve(total);
    qsizetype from = 0;
    for (const Claim &claim : std::as_const(claims)) {
        out += QStringView(text).mid(from, claim.start - from);
        out += claim.child >= 0 ? child(claim.child) : all;
        from = claim.start + claim.length;
    }
    out += QStringView(text).mid(from);
    return out;
}
