#pragma once

#include "publish/QJPublishReport.h"
#include "publish/QJSiteDescription.h"

#include <QList>
#include <QStringList>

class QJPageCalls;
class QJPageStores;
struct QJPageHandle;

// Publishes every page of a site into an output folder, in steps that refuse
// the run (exit 2) before anything is written:
//
//   1. every input is read and checked: page ids and locations, the pages'
//      files, the block library folders, each page's tree;
//   2. every page is rendered, and a page that names a block type no library
//      holds refuses the run;
//   3. the block types' site files are rendered once (QJSiteTemplates);
//   4. every folder is checked and made (QJOutputFolders);
//   5. the site files and the pages are written, the files the previous
//      publish wrote and this one did not are removed, and the list of what
//      was written is kept (QJPublishManifest).
//
// A site folder (SITE/site.plist and the pages' saved-template files) and a
// site document (whose pages are open already) go through the same steps.
class QJSitePublisher
{
public:
    explicit QJSitePublisher(const QJPageCalls &calls) : m_calls(calls) {}

    // Export mode "preview" instead of "publish".
    void setPreview(bool preview) { m_preview = preview; }
    // Where a site folder's pages get their document stores for the run; they
    // must outlive the run. Without them the pictures the page files name
    // are not published.
    void setStores(QJPageStores *stores) { m_stores = stores; }

    // A site folder's pages: loads the block library folders, builds each
    // page's root from its saved template (its pictures named in the site
    // folder), gives it a store, publishes, and empties the block library
    // again.
    QJPublishReport publish(const QJSiteDescription &site, const QString &outputFolder) const;

    struct OpenPage
    {
        QJPageHandle *handle = nullptr;
        // Problems known before publishing (a build's, damaged data), each a
        // whole line that names the page.
        QStringList problems;
    };
    // Pages whose roots are set, one for each of the site's pages, into a
    // report that may hold refusals already. `removesTemporaryFiles`: the
    // pages end with the run (see QJPagePublisher).
    void publishPages(const QJSiteDescription &site, const QList<OpenPage> &pages, const QString &outputFolder,
                      bool removesTemporaryFiles, QJPublishReport &report) const;

    // One refusal per check that fails before any page is opened: page ids and
    // locations, and an output path that is no folder.
    static void checkSite(const QJSiteDescription &site, const QString &outputFolder, QJPublishReport &report);

    // The refusal for a page that names a block type no library holds.
    static QString missingBlockTypeLine(const QJPageDescription &page, const QString &uid);

private:
    const QJPageCalls &m_calls;
    bool m_preview = false;
    QJPageStores *m_stores = nullptr;
};
