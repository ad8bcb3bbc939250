#pragma once

#include <QString>
#include <QStringList>

// Path and number readings of text with the platform's string semantics, which
// the system's file names, key paths and template values depend on. Paths are
// plain text: nothing here touches the file system except the two resolvers.
namespace NSString {

// "/a/b.txt" -> "b.txt"; "/a/b/" -> "b"; "/" -> "/"; "" -> "".
QString lastPathComponent(const QString &path);
// "b.txt" -> "txt"; "a.b.c" -> "c"; ".hidden" -> ""; "a." -> ""; "/x.d/y" -> "".
QString pathExtension(const QString &path);
// "a.b.c" -> "a.b"; ".hidden" -> ".hidden"; "a." -> "a."; "/a/b.txt/" -> "/a/b".
QString stringByDeletingPathExtension(const QString &path);
// "/a/b" -> "/a"; "/a" -> "/"; "a" -> ""; "/" -> "/".
QString stringByDeletingLastPathComponent(const QString &path);
// Joins with exactly one "/", runs of "/" collapsed and the trailing "/" dropped:
// ("/a/", "b") -> "/a/b"; ("", "b") -> "b"; ("a", "") -> "a"; ("/", "b") -> "/b".
QString stringByAppendingPathComponent(const QString &path, const QString &component);
// ("a", "txt") -> "a.txt"; ("a/", "txt") -> "a.txt". An empty extension, one
// holding "/", and an empty path or "/" answer the path unchanged.
QString stringByAppendingPathExtension(const QString &path, const QString &extension);
// Expands "~" and "~/..." to the home folder ($HOME) and "~user/..." to that
// user's; an unknown user leaves the path unchanged.
QString stringByExpandingTildeInPath(const QString &path);
// Tilde expanded, "." removed, ".." removed lexically with the component before
// it (leading ".." stays in a relative path, "/.." is "/"), duplicate and
// trailing "/" dropped: "/a//b/../c/" -> "/a/c"; "./" -> ".".
QString stringByStandardizingPath(const QString &path);
// An absolute path with the symbolic links of its existing components resolved,
// "." and ".." taken as the file system takes them (".." after a link climbs
// from the link's target); components past the first missing one stay as text.
// A relative path is only standardized. A link loop answers the path standardized.
QString stringByResolvingSymlinksInPath(const QString &path);
// "/a/b/" -> {"/", "a", "b", "/"}; "a/b" -> {"a", "b"}.
QStringList pathComponents(const QString &path);

// A local path as the text of a file URL, percent-encoded, with no trailing "/".
QString fileURLEncode(const QString &path);

// Number readings of text: leading white space, one optional sign, then digits
// (and for the real readers a fraction and exponent); anything after is ignored,
// and text that does not start with a number reads 0. Integers clamp to their range.
int intValue(const QString &text);
qint64 longLongValue(const QString &text);
float floatValue(const QString &text);
double doubleValue(const QString &text);
// True for text starting (after white space and an optional sign and zeros) with
// a non-zero digit, or with "Y", "y", "T" or "t".
bool boolValue(const QString &text);

} // namespace NSString
