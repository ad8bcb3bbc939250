#include "nodes/QJChildTokens.h"

#include "nodes/template/QJTemplateText.h"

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

const QString kCairn = QStringLiteral("%cairn%");
const QString kCairnName = QStringLiteral("cairn");

qsizetype digitsFrom(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 0x80)
        ++end;
    return end - at;
}

// The length of the child token that starts at a "%" of text; 0 when none does.
qsizetype tokenAt(QStringView text, qsizetype at)
{
    if (text.mid(at).startsWith(kCairn, Qt::CaseInsensitive))
        return kCairn.size();
    const qsizetype digits = digitsFrom(text, at + 1);
    return digits > 0 && at + 1 + digits < text.size() && text[at + 1 + digits] == u'%' ? digits + 2 : 0;
}

// Whether the piece can be part of a token's name that the text beyond the
// value completes: digits, or the start (fromStart) or the end of "cairn".
bool isTokenPiece(QStringView piece, bool fromStart)
{
    if (piece.isEmpty())
        return false;
    if (digitsFrom(piece, 0) == piece.size())
        return true;
    return fromStart ? kCairnName.startsWith(piece, Qt::CaseInsensitive)
                     : kCairnName.endsWith(piece, Qt::CaseInsensitive);
}

void appendShown(QString &out, QStringView text)
{
    const qsizetype from = out.size();
    out += text;
    std::replace(out.begin() + from, out.end(), QChar(QJChildTokens::hiddenSign), QChar(u'%'));
}

} // namespace

QString QJChildTokens::hideTokens(const QString &value)
{
    if (!value.contains(u'%') && !value.contains(QChar(hiddenSign)))
        return value;
    QString hidden = value;
    std::replace(hidden.begin(), hidden.end(), QChar(hiddenSign), QChar(0xFFFD));
    const QStringView text(value);
    const auto hide = [&](qsizetype at) { hidden[at] = QChar(hiddenSign); };
    for (qsizetype at = text.indexOf(u'%'); at >= 0; at = text.indexOf(u'%', at + 1)) {
        if (const qsizetype length = tokenAt(text, at)) {
            hide(at);
            hide(at + length - 1);
        }
        // A token begun here and ended by the text after the value, or begun
        // before the value and ended here.
        if (isTokenPiece(text.mid(at + 1), true) || isTokenPiece(text.first(at), false))
            hide(at);
    }
    return hidden;
}

std::optional<QString> QJChildTokens::place(const QString &text, qsizetype childCount, const Markup &markup, bool withCairn)
{
    QList<Claim> claims;
    if (withCairn && QJTemplateText::indexOf(text, kCairn) >= 0) {
        if (childCount == 0)
            return std::nullopt;
        for (qsizetype at = text.indexOf(kCairn, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(kCairn, at + kCairn.size(), Qt::CaseInsensitive))
            claims.append({at, kCairn.size(), -1});
    }
    for (qsizetype i = 0; i < childCount; ++i) {
        const QString token = QStringLiteral("%%1%").arg(i);
        for (qsizetype at = QJTemplateText::indexOf(text, token); at >= 0;
             at = QJTemplateText::indexOf(text, token, at + 1)) {
            if (!overlaps(claims, at, token.size())) {
                claims.append({at, token.size(), i});
                break;
            }
        }
    }
    if (claims.isEmpty()) {
        if (!text.contains(QChar(hiddenSign)))
            return text;
        QString shown;
        appendShown(shown, text);
        return shown;
    }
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
    // Only the node's own text has hidden signs to show; children's markup
    // was placed (and shown) by their own nodes.
    for (const Claim &claim : std::as_const(claims)) {
        appendShown(out, QStringView(text).mid(from, claim.start - from));
        out += claim.child >= 0 ? child(claim.child) : all;
        from = claim.start + claim.length;
    }
    appendShown(out, QStringView(text).mid(from));
    return out;
}
