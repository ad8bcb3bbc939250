#pragma once

#include "publish/QJSiteDescription.h"

#include <QJsonObject>
#include <QString>

class QJPageCalls;
class QJPublishReport;
struct QJPageHandle;

// Publishes one page into an output folder DIR:
//
//   DIR/<location>/index.html (index.php when the page requires PHP)
//   DIR/<location>/files/     cairns_page_<id>.css, .js, .php (each when not
//                             empty), the page's generated images, the block
//                             types' assets and page-scope files
//   DIR/rw_common/plugins/cairns/
//                             the framework's style sheets, the site assets,
//                             and jQuery, jQuery UI or MooTools when needed
//
// Folders are made first; nothing is deleted. A file a block type names is
// copied only when its real path lies inside that block type's resources
// folder, under its last name component; anything else is reported and
// skipped.
//
// publishPage() is the one call for a page whose root is already set, such as
// a page opened from a site document: it sets the page's export parameters,
// asks the page root for every output and writes the files.
class QJPagePublisher
{
public:
    QJPagePublisher(const QJPageCalls &calls, const QString &outputFolder);

    // Export mode "preview" instead of "publish".
    void setPreview(bool preview) { m_preview = preview; }
    // For pages that end with the run: the page's temporary files folder is
    // removed once its files are copied. A page that lives on (an open
    // document's) keeps it for its editor.
    void setRemovesTemporaryFiles(bool removes) { m_removesTemporaryFiles = removes; }
    // Where jQuery, jQuery UI and MooTools are copied from: $CAIRNS_JAVASCRIPT_DIR,
    // else Debian's /usr/share/javascript.
    static QString javascriptFolder();

    // The export parameters of a page at a (normalised) location.
    QJsonObject exportParameters(const QString &location) const;

    // Publishes the page; answers the index file's path, or null when nothing
    // was written (the report says why). `description` gives the page's id,
    // title and location; its template path is not read.
    QString publishPage(QJPageHandle *page, const QJPageDescription &description, const QString &siteTitle,
                        QJPublishReport &report) const;

private:
    const QJPageCalls &m_calls;
    QString m_outputFolder;
    bool m_preview = false;
    bool m_removesTemporaryFiles = false;
};
