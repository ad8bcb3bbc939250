#pragma once

#include <QString>
#include <QVariant>

// Keeps bundle data from naming files outside its own bundle. A template item or
// a placeholder argument may name a file for a node (a picture, a background
// image); that file would be copied into the user's document and published, so
// only files inside the block's bundle folder are taken.
class QJBundleFileGuard
{
public:
    // The path (under the bundle folder's real path) of a file named by text (a
    // path, absolute or relative to the bundle folder, or "file:" address text)
    // when it lies inside the bundle folder and is reached through no link, no
    // name leading up, and is a regular file if it exists; a null QString, with
    // one log line naming the operation, otherwise.
    static QString pathInside(const QString &bundleFolder, const QString &text, const char *operation);

    // The same check for a value bound for a URL field: text and file URLs are
    // checked and answered as the resolved path's text; none when refused.
    static QVariant valueInside(const QString &bundleFolder, const QVariant &value, const char *operation);
};
