#pragma once

// What the framework hands the loader when it publishes: a page's output
// (QJPagePublishOutput) and a block type's site-wide output
// (QJSitePublishOutput). Both sides include this header: the loader passes a
// struct across the C boundary and the framework fills it in place. Both are
// built against the same Qt Core, so the texts cross as the framework made
// them, shared, with no encoding into another form and no second copy. Qt Core
// only.

#include "framework/QJPublishProblem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A file a block type names, with the resources folder of that block type: the
// loader refuses a file whose real path leads out of that folder.
struct QJPublishFile
{
    QString source;
    QString folder;
};

// Everything one page's publish gives.
struct QJPagePublishOutput
{
    // The page content (contentHTMLWithPrefix("")) in UTF-8, as the page file
    // takes it: it runs to megabytes, and is encoded once, straight from the
    // rendered pieces.
    QByteArray content;
    // The page-scope HTML of the page's block types.
    QString pageHTML;
    // The page's style sheet (page CSS, then each block's), script and PHP in
    // UTF-8, as their files take them; empty when there is none. Each runs to
    // megabytes on a large page: encoded once from the page's and the blocks'
    // texts, it is never held joined as UTF-16 beside them.
    QByteArray css;
    QByteArray js;
    QByteArray php;
    bool needsJQuery = false;
    bool needsJQueryUI = false;
    bool needsMooTools = false;
    bool needsJavascript = false;
    bool requiresPhp = false;
    bool requiresPhpSession = false;
    bool requiresPhpBuffer = false;
    // Files the block types name: assets and "each" and "page" files go to the
    // page's files folder, site assets to the shared folder.
    QList<QJPublishFile> assets;
    QList<QJPublishFile> siteAssets;
    QList<QJPublishFile> filesEach;
    QList<QJPublishFile> filesPage;
    // The page's temporary files folder (its generated images); null when none.
    QString tempFilesDirectory;
    QString relativeDocRoot;
    QString filesFolderName;
    QString cssFileName;
    QString jsFileName;
    QString phpFileName;
    // The framework's published style sheets.
    QStringList styleSheets;
    // The runtime that the page's cloud snippets call, for the loader to copy
    // beside the style sheets; null when the page has no cloud content.
    QString cloudPhp;
    // The uids of the page's block types that have "site" templates or files,
    // in the page's order, each once.
    QStringList siteBlockTypes;
    // Block types the page names that no library holds: the page cannot be
    // published as its author made it.
    QStringList missingBlockTypes;
    // The problems found while rendering, each once.
    QList<QJPublishProblem> problems;
};

// A block type's "site" templates, each rendered once for the whole site, and
// its "site" files. A text is null when the block type has no such template,
// or an empty one.
struct QJSitePublishOutput
{
    QString html;
    QString css;
    QString js;
    QString php;
    QList<QJPublishFile> files;
    QList<QJPublishProblem> problems;

    bool isEmpty() const { return html.isEmpty() && css.isEmpty() && js.isEmpty() && php.isEmpty() && files.isEmpty(); }
};
