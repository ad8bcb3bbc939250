#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// File URLs and relative URLs made from names, with the platform's readings.
namespace NSURL {

// The file URL of a local path; a relative path is taken from the current folder.
// An empty path has no URL (an invalid QUrl).
QUrl fileURLWithPath(const QString &path);

// A relative URL whose decoded path is exactly `name` (a stored file's name or a
// relative path). Characters that would give it a scheme, a query or a fragment
// are percent-encoded, so it stays relative, survives its own text, and resolves
// against a folder's URL to the file of that name.
QUrl relativeURLWithName(const QString &name);

// The last component of the URL's decoded path: "file:///a/b%20c.png" -> "b c.png".
QString lastPathComponent(const QUrl &url);

// Bookmark data, the platform's persistent file references (NSURLBookmark.cpp).
// This platform has none: bookmark answers none after logging "Error:%@", and
// URLWithBookmark answers none (and none for none) after logging "Error: %@".
QByteArray bookmark(const QUrl &url);
QUrl URLWithBookmark(const QByteArray &data);

} // namespace NSURL
