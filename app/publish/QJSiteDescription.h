#pragma once

#include <QString>
#include <QStringList>
#include <QList>

class QJPageCalls;

// One page to publish: its id (a file name part), title, folder under the
// output folder, and the saved-template file its tree is built from.
struct QJPageDescription
{
    QString id;
    QString title;
    QString location;
    QString templatePath;
};

// What a publish run publishes: a site's title, the block library folders its
// pages are built from, and its pages. Read from a site folder's "site.plist",
// or made for one page by the command line. Page ids and locations become
// file names, so both are checked before anything is written.
class QJSiteDescription
{
public:
    QString title;
    QStringList libraries;
    // The folder the pages' files name their pictures in: the site folder, or
    // the folder of a page file published on its own.
    QString folder;
    // The site.plist the pages were read from; empty for a page the command
    // line names, or a site document's.
    QString plistPath;
    QList<QJPageDescription> pages;
    // True for a whole site (a site folder or document): publishing it removes
    // every file its last publish wrote and this one does not. A single page
    // published on its own removes only its own earlier files.
    bool isWholeSite = false;

    // Reads SITE/site.plist; relative library and template paths are taken
    // from the site folder. On failure the answer has no pages and *errors
    // says why.
    static QJSiteDescription read(const QJPageCalls &calls, const QString &siteFolder, QStringList *errors);

    // One line per refused page id, location, duplicate or missing template
    // path; empty when every page may be published.
    QStringList check() const;

    // ASCII letters, digits, "_" and "-", at least one.
    static bool isValidPageID(const QString &id);
    // The location without a trailing "/"; null when it is absolute or has an
    // empty, "." or ".." component. "" stays "" (the output folder itself).
    static QString normalisedLocation(const QString &location);
};
