#include "NSString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>

#include <locale.h>
#include <stdlib.h>

#include <pwd.h>
#include <unistd.h>

namespace {

const QChar kSlash = QLatin1Char('/');

// Symbolic links followed while resolving one path before it is answered as it
// stands (a loop, or a chain longer than the system itself would follow).
constexpr int kMaxSymlinkHops = 40;

// The path without its trailing "/" characters; "/" (or "///") stays "/".
QString withoutTrailingSlashes(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == kSlash)
        --end;
    return path.left(end);
}

// Runs of "/" collapsed to one and the trailing "/" dropped (the root stays "/").
QString withSingleSlashes(const QString &path)
{
    QString result;
    result.reserve(path.size());
    for (const QChar c : path) {
        if (c == kSlash && result.endsWith(kSlash))
            continue;
        result.append(c);
    }
    return withoutTrailingSlashes(result);
}

// Index of the "." that starts the extension of the last component, or -1. A dot
// that opens the name (".hidden") or ends it ("a.") starts no extension.
qsizetype extensionDot(const QString &trimmed)
{
    const qsizetype nameStart = trimmed.lastIndexOf(kSlash) + 1;
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    if (dot <= nameStart || dot == trimmed.size() - 1)
        return -1;
    return dot;
}

QString homeFolderOf(const QString &user)
{
    if (user.isEmpty())
        return withoutTrailingSlashes(QDir::homePath());
    const QByteArray name = user.toUtf8();
    passwd entry{};
    passwd *found = nullptr;
    std::string buffer(16384, '\0');
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return withoutTrailingSlashes(QFile::decodeName(found->pw_dir));
}

// Components of a path joined back with single slashes, "." dropped; ".." takes
// away the component before it in an absolute path, and stays in a relative one
// unless a plain component precedes it.
QString joinStandardized(bool absolute, const QStringList &components)
{
    QStringList kept;
    for (const QString &component : components) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.last() != QLatin1String("..")) {
                kept.removeLast();
                continue;
            }
            if (absolute)
                continue; // "/.." is "/"
        }
        kept.append(component);
    }
    const QString joined = kept.join(kSlash);
    return absolute ? kSlash + joined : joined;
}

QString readLink(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink(encoded.constData(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    return QFile::decodeName(QByteArray(buffer.data(), length));
}

// The number at the start of `text`, as the platform's readers take it: white
// space, one optional sign, then the characters `accept` allows. Answers the
// ASCII digits (and for reals fraction and exponent) with the sign in front.
struct NumberPrefix
{
    bool negative = false;
    std::string digits;
};

qsizetype skipSpace(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

bool isDigit(const QString &text, qsizetype i)
{
    return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
}

NumberPrefix numberPrefix(const QString &text, bool real)
{
    NumberPrefix prefix;
    qsizetype i = skipSpace(text);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        prefix.negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    while (isDigit(text, i)) {
        prefix.digits.push_back(char(text.at(i++).unicode()));
        anyDigit = true;
    }
    if (!real)
        return prefix;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        prefix.digits.push_back('.');
        ++i;
        while (isDigit(text, i)) {
            prefix.digits.push_back(char(text.at(i++).unicode()));
            anyDigit = true;
        }
    }
    if (!anyDigit) {
        prefix.digits.clear();
        return prefix;
    }
    // An exponent counts only when digits follow it ("1e" reads 1).
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            exponent.push_back(char(text.at(j++).unicode()));
        if (isDigit(text, j)) {
            while (isDigit(text, j))
                exponent.push_back(char(text.at(j++).unicode()));
            prefix.digits += exponent;
        }
    }
    return prefix;
}

template<typename Integer>
Integer integerValue(const QString &text)
{
    const NumberPrefix prefix = numberPrefix(text, false);
    if (prefix.digits.empty())
        return 0;
    // Accumulate as a negative number so that the minimum is reachable, then clamp.
    Integer value = 0;
    constexpr Integer minimum = std::numeric_limits<Integer>::min();
    for (const char digit : prefix.digits) {
        const int d = digit - '0';
        if (value < (minimum + d) / 10) {
            value = minimum;
            break;
        }
        value = value * 10 - d;
    }
    if (prefix.negative)
        return value;
    return value == minimum ? std::numeric_limits<Integer>::max() : -value;
}

} // namespace

namespace NSString {

QString lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QStringView(u"/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(kSlash) + 1);
}

QString pathExtension(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype dot = extensionDot(trimmed);
    return dot < 0 ? QStringLiteral("") : trimmed.mid(dot + 1);
}

QString stringByDeletingPathExtension(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype dot = extensionDot(trimmed);
    return dot < 0 ? trimmed : trimmed.left(dot);
}

QString stringByDeletingLastPathComponent(const QString &path)
{
    const QString trimmed = withSingleSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(kSlash);
    if (slash < 0)
        return QStringLiteral("");
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

QString stringByAppendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return withSingleSlashes(component);
    if (component.isEmpty())
        return withSingleSlashes(path);
    return withSingleSlashes(path + kSlash + component);
}

QString stringByAppendingPathExtension(const QString &path, const QString &extension)
{
    // No name to extend, or an extension that would add a component.
    if (extension.isEmpty() || extension.contains(kSlash))
        return path;
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed.isEmpty() || trimmed == QStringView(u"/"))
        return path;
    return trimmed + QLatin1Char('.') + extension;
}

QString stringByExpandingTildeInPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(kSlash);
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = homeFolderOf(user);
    if (home.isEmpty())
        return path; // an unknown user: the text is not a home folder
    return slash < 0 ? home : withoutTrailingSlashes(home + path.mid(slash));
}

QString stringByStandardizingPath(const QString &path)
{
    const QString expanded = stringByExpandingTildeInPath(path);
    if (expanded.isEmpty())
        return expanded;
    const bool absolute = expanded.startsWith(kSlash);
    const QString standardized = joinStandardized(absolute, expanded.split(kSlash));
    // A relative path made only of "." components stands for the current folder.
    return standardized.isEmpty() ? QStringLiteral(".") : standardized;
}

QString stringByResolvingSymlinksInPath(const QString &path)
{
    const QString expanded = stringByExpandingTildeInPath(path);
    if (!expanded.startsWith(kSlash))
        return stringByStandardizingPath(expanded);

    // A path that exists whole resolves in one system call, to the same result
    // as the walk below (which also serves paths whose tail does not exist yet).
    // Safe-name checks resolve every resource name, so this is on the hot path.
    const QByteArray encoded = QFile::encodeName(expanded);
    if (!encoded.contains('\0')) {
        char buffer[PATH_MAX];
        if (::realpath(encoded.constData(), buffer))
            return QFile::decodeName(buffer);
    }

    // Walk the components, keeping the resolved prefix; a link's target replaces
    // the link and its own components are walked in turn, so ".." after a link
    // climbs from where the link points, as the file system does.
    QStringList pending = expanded.split(kSlash, Qt::SkipEmptyParts);
    std::reverse(pending.begin(), pending.end());
    QStringList resolved;
    int hops = 0;
    bool existing = true; // once a component is missing, the rest are plain text
    while (!pending.isEmpty()) {
        const QString component = pending.takeLast();
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!resolved.isEmpty())
                resolved.removeLast();
            continue;
        }
        resolved.append(component);
        if (!existing)
            continue;
        const QString current = kSlash + resolved.join(kSlash);
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            existing = info.exists();
            continue;
        }
        const QString target = readLink(current);
        if (target.isEmpty() || ++hops > kMaxSymlinkHops)
            return stringByStandardizingPath(expanded);
        resolved.removeLast();
        if (target.startsWith(kSlash))
            resolved.clear();
        QStringList targetComponents = target.split(kSlash, Qt::SkipEmptyParts);
        std::reverse(targetComponents.begin(), targetComponents.end());
        pending.append(targetComponents);
    }
    return kSlash + resolved.join(kSlash);
}

QStringList pathComponents(const QString &path)
{
    QStringList components;
    if (path.isEmpty())
        return components;
    if (path.startsWith(kSlash))
        components.append(QStringLiteral("/"));
    const QStringList names = path.split(kSlash, Qt::SkipEmptyParts);
    components.append(names);
    if (path.endsWith(kSlash) && !names.isEmpty())
        components.append(QStringLiteral("/"));
    return components;
}

QString fileURLEncode(const QString &path)
{
    QString text = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (text.endsWith(kSlash))
        text.chop(1);
    return text;
}

int intValue(const QString &text)
{
    return integerValue<int>(text);
}

qint64 longLongValue(const QString &text)
{
    return integerValue<qint64>(text);
}

double doubleValue(const QString &text)
{
    const NumberPrefix prefix = numberPrefix(text, true);
    if (prefix.digits.empty())
        return 0.0;
    // The prefix holds only ASCII digits, "." and an exponent, so the C locale's
    // reader takes all of it; it answers infinity above the range and zero below.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const double value = strtod_l(prefix.digits.c_str(), nullptr, cLocale);
    return prefix.negative ? -value : value;
}

float floatValue(const QString &text)
{
    return static_cast<float>(doubleValue(text));
}

bool boolValue(const QString &text)
{
    // The letters count after the sign and the zeros too: "+YES", "-T" and
    // "0y" are true.
    qsizetype i = skipSpace(text);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= text.size())
        return false;
    const QChar next = text.at(i);
    return next == QLatin1Char('Y') || next == QLatin1Char('y') || next == QLatin1Char('T') || next == QLatin1Char('t')
        || isDigit(text, i);
}

} // namespace NSString
