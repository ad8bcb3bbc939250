#pragma once

#include "framework/QJPublishOutput.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QJOutputFolders;
class QJPageCalls;
class QJPagePublisher;
class QJPublishManifest;
class QJPublishReport;

// A block type's site files as written: paths relative to the shared folder
// (null for a template the block type does not have), and its site HTML.
struct QJSiteFiles
{
    QString css;
    QString js;
    QString php;
    QString html;
};

// The "site" templates and files of the block types a site uses, rendered once
// for the whole site and written into a folder of each block type inside the
// shared folder:
//
//   DIR/rw_common/plugins/cairns/<uid>/site.css, site.js, site.php, site.html
//                                      and the block type's "site" files
//
// They are rendered with the page-scope token pass on a page placed at the
// shared folder whose files folder is the block type's folder: in the CSS and
// PHP, %assetPath% names that folder and %relativeDocRoot% leads from it to
// the output folder, as they do in a page's own style sheet. Every page that
// uses the block type links the style sheet and the script, includes the PHP
// file (a PHP page) and carries the HTML in its body.
class QJSiteTemplates
{
public:
    QJSiteTemplates(const QJPageCalls &calls, const QJPagePublisher &publisher, const QString &outputFolder);

    // Renders the site output of each block type once, in the order given.
    void render(const QStringList &uids, QJPublishReport &report);
    void addFolders(QJOutputFolders &folders) const;
    // Writes every block type's site files; the files written are answered
    // by uid.
    QHash<QString, QJSiteFiles> write(QJPublishReport &report, QJPublishManifest &manifest) const;

private:
    struct BlockType
    {
        QString uid;
        QJSitePublishOutput output;
    };

    const QJPageCalls &m_calls;
    const QJPagePublisher &m_publisher;
    QString m_commonFolder;
    QList<BlockType> m_blockTypes;
};
