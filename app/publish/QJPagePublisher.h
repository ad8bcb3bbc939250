#pragma once

#include "framework/QJPageExportParameters.h"
#include "framework/QJPublishOutput.h"
#include "publish/QJSiteDescription.h"

#include <QHash>
#include <QString>

#include <optional>

class QJOutputFolders;
class QJPageCalls;
class QJPublishManifest;
class QJPublishReport;
struct QJPageHandle;
struct QJSiteFiles;

// Publishes one page into an output folder DIR:
//
//   DIR/<location>/index.html (index.php when the page requires PHP)
//   DIR/<location>/files/     cairns_page_<id>.css, .js, .php (each when not
//                             empty), the page's generated images, the block
//                             types' assets and "each" and "page" files
//   DIR/rw_common/plugins/cairns/
//                             the framework's style sheets, the site assets,
//                             and jQuery, jQuery UI or MooTools when needed;
//                             the block types' site files (QJSiteTemplates)
//
// A page is rendered first (render: the framework's whole answer, nothing
// written), so that a site refuses before its first file; then its folders
// are named (addFolders) and made with every other page's, and then it is
// written (write). A file a block type names is copied only when its real path
// lies inside that block type's resources folder, under its last name
// component; anything else is reported and skipped.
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
    // The shared folder, relative to the output folder.
    static QString commonFolderPath();
    // "index.php" for a page that requires PHP, else "index.html".
    static QString indexFileName(const QJPagePublishOutput &output);

    // What the page alone writes, relative to the output folder: its index
    // files and its files folder (ending in "/").
    static QStringList ownFiles(const QJPageDescription &description);

    // The export parameters of a page at a (normalised) location.
    QJPageExportParameters exportParameters(const QString &location) const;

    // Sets the page's export parameters and asks the page root for every
    // output; none when the page is refused (the report says why): an id or
    // location that cannot name files, a page the framework cannot publish, a
    // block type no library holds.
    std::optional<QJPagePublishOutput> render(QJPageHandle *page, const QJPageDescription &description,
                                              QJPublishReport &report) const;
    // The folders the page's files go into.
    void addFolders(const QJPageDescription &description, const QJPagePublishOutput &output,
                    QJOutputFolders &folders) const;
    // Writes the rendered page into folders made already; answers the index
    // file's path, or null when it could not be written. `siteFiles` holds the
    // site files of the block types, by uid.
    QString write(const QJPageDescription &description, const QJPagePublishOutput &output,
                  const QHash<QString, QJSiteFiles> &siteFiles, const QString &siteTitle, QJPublishReport &report,
                  QJPublishManifest &manifest) const;

    // Removes the page's temporary files folder when the page ends with the run
    // (setRemovesTemporaryFiles): after writing, or for a page not written.
    void discard(const QJPagePublishOutput &output) const;

private:
    QString pageFolder(const QJPageDescription &description) const;

    const QJPageCalls &m_calls;
    QString m_outputFolder;
    bool m_preview = false;
    bool m_removesTemporaryFiles = false;
};
