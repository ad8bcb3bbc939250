#pragma once

#include <QString>

// Keeps a page file of a site folder from naming pictures outside that folder.
// A page file names each picture by a path relative to its site folder; the
// picture is copied into the page's document store and published, so a path
// that leads out of the folder (a ".." component, an absolute path or an
// address, a link pointing elsewhere) would publish any file the user can read.
class QJSitePictureGuard
{
public:
    // The real path of the picture the text names, when it lies inside the
    // site folder, is a regular file and decodes as a picture; a null QString
    // otherwise, with *reason saying why in the page author's terms.
    static QString pathInside(const QString &siteFolder, const QString &text, QString *reason);
};
