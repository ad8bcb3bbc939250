/*
 * Publishes one rendered page into the output folder. render sets the export parameters for the
 * page's location, asks the framework to publish it, and refuses the page when a block type is
 * missing. addFolders hands the page folder, its files folder and the shared common folder to
 * QJOutputFolders. write runs PageWriting's steps in a fixed order and writes the index file last.
 * All pages share one common folder (rw_common/plugins/cairns) for style sheets, script libraries,
 * site files and the cloud runtime, and each page reaches it by a relative path built from its
 * depth.
 */
#include "publish/QJPagePublisher.h"

#include "publish/QJOutputFolders.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPageProblem.h"
#include "publish/QJPageTemplate.h"
#include "publish/QJPageWriter.h"
#include "publish/QJPublishManifest.h"
#include "publish/QJPublishReport.h"
#include "publish/QJSitePublisher.h"
#include "publish/QJSiteTemplates.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

// need points at the bool member of the output that asks for this library; it is read as
// output.*need.
struct JavascriptLibrary
{
    bool QJPagePublishOutput::*need;
    const char *source; // inside the javascript folder
};

// In the order the page loads them: jQuery UI needs jQuery, and the page
// script takes jQuery private (noConflict) after both have loaded.
const JavascriptLibrary javascriptLibraries[] = {
    {&QJPagePublishOutput::needsJQuery, "jquery/jquery.min.js"},
    {&QJPagePublishOutput::needsJQueryUI, "jquery-ui/jquery-ui.min.js"},
    {&QJPagePublishOutput::needsMooTools, "mootools/mootools-core.min.js"},
};

// HTML escaping for text and attribute values placed into the page.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A path placed between single quotes in the page's PHP prologue.
QString singleQuotedPhp(const QString &text)
{
    // Backslashes are doubled before quotes are escaped, because the other order would double the
    // backslash just added. Example: a'b\c becomes a\'b\\c.
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return quoted;
}

QString phpInclude(const char *how, const QString &path)
{
    // Example: phpInclude("include", "../rw_common/plugins/cairns/x.php") gives include __DIR__ .
    // '/../rw_common/plugins/cairns/x.php'; so the path is resolved from the page's own folder.
    return QStringLiteral("%1 __DIR__ . '/%2';\n").arg(QLatin1String(how), singleQuotedPhp(path));
}

QString scriptElement(const QString &href)
{
    return QStringLiteral("<script src=\"%1\"></script>\n").arg(escaped(href));
}

QString styleSheetElement(const QString &href)
{
    return QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n").arg(escaped(href));
}

// The writing of one rendered page, step by step.
class PageWriting
{
public:
    // The description and output are held by reference, so a PageWriting must not outlive them.
    // m_commonHref joins the output's relativeDocRoot with the common folder path: "../" gives
    // "../rw_common/plugins/cairns/". The page's problems are reported as soon as it is
    // constructed.
    PageWriting(const QJPageCalls &calls, const QJPageDescription &description, const QJPagePublishOutput &output,
                const QString &pageFolder, const QString &commonFolder, QJPublishReport &report,
                QJPublishManifest &manifest)
        : m_description(description), m_output(output),
          m_writer(calls, QJPageProblem::pageName(description), report, manifest), m_pageFolder(pageFolder),
          m_filesFolder(QDir(pageFolder).filePath(output.filesFolderName)), m_commonFolder(commonFolder),
          m_commonHref(output.relativeDocRoot + QJPagePublisher::commonFolderPath() + QLatin1Char('/'))
    {
        for (const QJPageProblem &problem : QJPageCalls::problems(output.problems))
            report.problem(problem.line(description));
    }

    // The page's style sheet, script and PHP file, each only when it has content.
    void writeOwnFiles()
    {
        // Each result is the file's path relative to the page folder, such as files/page.css. It
        // is null when there was no content or the write failed, and a null path gets no link in
        // the index.
        m_css = ownFile(m_output.css, m_output.cssFileName);
        m_js = ownFile(m_output.js, m_output.jsFileName);
        m_php = ownFile(m_output.php, m_output.phpFileName);
    }

    // The page's generated images, from its temporary files folder.
    void copyGeneratedFiles() { m_writer.copyTemporaryFiles(m_output.tempFilesDirectory, m_filesFolder); }

    void copyBlockFiles()
    {
        // Per-page files go into the page's files folder and site assets into the common folder;
        // each copy is given a label naming its kind.
        for (const QJPublishFile &file : m_output.assets)
            m_writer.copyConfined(file, m_filesFolder, "asset");
        for (const QJPublishFile &file : m_output.filesEach)
            m_writer.copyConfined(file, m_filesFolder, "block file");
        for (const QJPublishFile &file : m_output.filesPage)
            m_writer.copyConfined(file, m_filesFolder, "page file");
        for (const QJPublishFile &file : m_output.siteAssets)
            m_writer.copyConfined(file, m_commonFolder, "site asset");
    }

    // The framework's style sheets and the script libraries the page needs.
    void copySharedFiles(const QString &javascriptFolder)
    {
        // Framework style sheets are copied under their own file names into the common folder; no
        // element is added for them here.
        for (const QString &source : m_output.styleSheets)
            m_writer.copy(source, QDir(m_commonFolder).filePath(QFileInfo(source).fileName()));
        // Walked in array order, so the script elements keep the loading order the array sets.
        for (const JavascriptLibrary &library : javascriptLibraries) {
            if (!(m_output.*library.need))
                continue;
            const QString source = QDir(javascriptFolder).filePath(QLatin1String(library.source));
            const QString name = QFileInfo(source).fileName();
            // A missing library is reported and skipped. Neither it nor a library whose copy fails
            // gets a script element.
            if (!QFileInfo(source).isFile()) {
                m_writer.problem(
                    QStringLiteral("the script library %1 is missing; install it (scripts/install-deps.sh)").arg(source));
                continue;
            }
            if (m_writer.copy(source, QDir(m_commonFolder).filePath(name)))
                m_scripts += scriptElement(m_commonHref + name);
        }
    }

    // The cloud runtime beside the style sheets; the page requires it by a
    // path from its own folder, so the site works wherever it is served.
    void copyCloudRuntime()
    {
        const QString name = QStringLiteral("cloud.php");
        // m_cloudRuntime stays null unless the copy succeeds, and phpPrologue requires the runtime
        // only when it is set.
        if (!m_output.cloudPhp.isEmpty() && m_writer.copy(m_output.cloudPhp, QDir(m_commonFolder).filePath(name)))
            m_cloudRuntime = m_commonHref + name;
    }

    // What the block types' site files add to the page: style sheets and
    // scripts linked, PHP included, HTML in the body.
    void linkSiteFiles(const QHash<QString, QJSiteFiles> &siteFiles)
    {
        // Follows the order of siteBlockTypes. A uid with no entry in siteFiles is skipped, and
        // each null part of an entry adds nothing.
        for (const QString &uid : m_output.siteBlockTypes) {
            const auto files = siteFiles.constFind(uid);
            if (files == siteFiles.cend())
                continue;
            if (!files->css.isNull())
                m_siteStyleSheets += styleSheetElement(m_commonHref + files->css);
            if (!files->js.isNull())
                m_scripts += scriptElement(m_commonHref + files->js);
            if (!files->php.isNull())
                m_sitePhp += phpInclude("include", m_commonHref + files->php);
            m_siteHTML += files->html;
        }
    }

    // index.html, or index.php for a page that requires PHP; null when it
    // could not be written.
    QString writeIndex(const QString &siteTitle)
    {
        // The page's own script is appended last, after the libraries and site scripts, so it runs
        // once they have loaded.
        if (!m_js.isNull())
            m_scripts += scriptElement(m_js);
        const QString title = m_description.title.isEmpty() ? siteTitle : m_description.title;
        // Each value fills the template placeholder of that name. title and commonFiles are
        // escaped here, while content, pageHTML, siteHTML and the element strings go in as markup.
        const QMap<QString, QByteArray> values = {
            // Shared, not copied: the framework made it in UTF-8.
            {QStringLiteral("content"), m_output.content},
            {QStringLiteral("phpPrologue"), phpPrologue().toUtf8()},
            {QStringLiteral("title"), escaped(title).toUtf8()},
            {QStringLiteral("commonFiles"), escaped(m_commonHref).toUtf8()},
            {QStringLiteral("siteStyleSheets"), m_siteStyleSheets.toUtf8()},
            {QStringLiteral("pageStyleSheet"), m_css.isNull() ? QByteArray() : styleSheetElement(m_css).toUtf8()},
            {QStringLiteral("pageHTML"), m_output.pageHTML.toUtf8()},
            {QStringLiteral("siteHTML"), m_siteHTML.toUtf8()},
            {QStringLiteral("scripts"), m_scripts.toUtf8()},
        };
        // index.php when the output requires PHP, otherwise index.html. A failed write gives a
        // null result, so write does not record the page.
        const QString index = QDir(m_pageFolder).filePath(QJPagePublisher::indexFileName(m_output));
        if (!m_writer.write(index, [&](QIODevice &file) { QJPageTemplate::standard().write(file, values); }))
            return QString();
        return index;
    }

private:
    QString ownFile(const QByteArray &text, const QString &name)
    {
        // Empty content writes no file at all.
        if (text.isEmpty() || !m_writer.write(QDir(m_filesFolder).filePath(name), text))
            return QString();
        // Joined as a path: a folder name given with a trailing "/" gives no "//".
        return QDir::cleanPath(m_output.filesFolderName + QLatin1Char('/') + name);
    }

    QString phpPrologue() const
    {
        // A page that does not require PHP gets an empty prologue.
        if (!m_output.requiresPhp)
            return QString();
        // Order: the cloud runtime is required first, then session_start, which PHP needs before
        // any output is sent, then ob_start, then the site files' includes, and the page's own PHP
        // last.
        QString prologue = QStringLiteral("<?php\n");
        if (!m_cloudRuntime.isNull())
            prologue += phpInclude("require_once", m_cloudRuntime);
        if (m_output.requiresPhpSession)
            prologue += QStringLiteral("session_start();\n");
        if (m_output.requiresPhpBuffer)
            prologue += QStringLiteral("ob_start();\n");
        prologue += m_sitePhp;
        if (!m_php.isNull())
            prologue += phpInclude("include", m_php);
        return prologue + QStringLiteral("?>\n");
    }

    const QJPageDescription &m_description;
    const QJPagePublishOutput &m_output;
    QJPageWriter m_writer;
    QString m_pageFolder;
    QString m_filesFolder;
    QString m_commonFolder;
    QString m_commonHref;
    QString m_css;
    QString m_js;
    QString m_php;
    QString m_scripts;
    QString m_siteStyleSheets;
    QString m_sitePhp;
    QString m_cloudRuntime;
    QString m_siteHTML;
};

} // namespace

// The output folder is made absolute once, against the current working folder at construction.
QJPagePublisher::QJPagePublisher(const QJPageCalls &calls, const QString &outputFolder)
    : m_calls(calls), m_outputFolder(QDir(outputFolder).absolutePath())
{
}

QString QJPagePublisher::javascriptFolder()
{
    // CAIRNS_JAVASCRIPT_DIR, when set and not empty, replaces the system javascript folder.
    const QString override = qEnvironmentVariable("CAIRNS_JAVASCRIPT_DIR");
    return override.isEmpty() ? QStringLiteral("/usr/share/javascript") : override;
}

QString QJPagePublisher::commonFolderPath()
{
    // Relative to the output folder; the same text serves as a link path and as a file path.
    return QStringLiteral("rw_common/plugins/cairns");
}

namespace {

const QString filesFolderName = QStringLiteral("files");
const QString htmlIndex = QStringLiteral("index.html");
const QString phpIndex = QStringLiteral("index.php");

} // namespace

QString QJPagePublisher::indexFileName(const QJPagePublishOutput &output)
{
    return output.requiresPhp ? phpIndex : htmlIndex;
}

QStringList QJPagePublisher::ownFiles(const QJPageDescription &description)
{
    const QString location = QJSiteDescription::normalisedLocation(description.location);
    const QString prefix = location.isEmpty() ? QString() : location + QLatin1Char('/');
    // Both index names and the files folder are listed whatever the page needs. Location "blog"
    // gives blog/index.html, blog/index.php and blog/files/, and a root page gives the bare names.
    return {prefix + htmlIndex, prefix + phpIndex, prefix + filesFolderName + QLatin1Char('/')};
}

QJPageExportParameters QJPagePublisher::exportParameters(const QString &location) const
{
    // One "../" for each folder level. Location "blog/post" has one slash, so docRoot is "../../"
    // and the plugin path becomes ../../rw_common/plugins/cairns; the root page, with an empty
    // location, needs none.
    const QString docRoot = location.isEmpty() ? QString() : QStringLiteral("../").repeated(location.count(QLatin1Char('/')) + 1);
    QJPageExportParameters parameters;
    parameters.location = location;
    parameters.filesFolderName = filesFolderName;
    parameters.pluginCommonPath = docRoot + commonFolderPath();
    parameters.themeCommonPath = docRoot + QStringLiteral("rw_common/themes/cairns");
    parameters.resourcesFolderName = QStringLiteral("resources");
    // m_preview picks the framework's preview mode or its publish mode.
    parameters.mode = m_preview ? QJPageExportParameters::Mode::Preview : QJPageExportParameters::Mode::Publish;
    return parameters;
}

QString QJPagePublisher::pageFolder(const QJPageDescription &description) const
{
    const QString location = QJSiteDescription::normalisedLocation(description.location);
    return location.isEmpty() ? m_outputFolder : QDir(m_outputFolder).filePath(location);
}

std::optional<QJPagePublishOutput> QJPagePublisher::render(QJPageHandle *page, const QJPageDescription &description,
                                                           QJPublishReport &report) const
{
    const QString location = QJSiteDescription::normalisedLocation(description.location);
    // A null location, unlike an empty one, means normalisedLocation rejected it; an empty
    // location is the site root.
    if (!QJSiteDescription::isValidPageID(description.id) || location.isNull()) {
        report.refuse(QStringLiteral("%1 at \"%2\" is refused: its id or location cannot name files")
                          .arg(QJPageProblem::pageName(description), description.location));
        return std::nullopt;
    }
    QString error;
    std::optional<QJPagePublishOutput> output;
    // publish is called only when the parameters were accepted, so error holds the message of
    // whichever call failed.
    if (m_calls.setExportParameters(page, exportParameters(location), &error))
        output = m_calls.publish(page, &error);
    if (!output) {
        report.refuse(QJPageProblem::pageName(description) + QStringLiteral(": ") + error);
        return std::nullopt;
    }
    // Every missing type is reported before the page is given up. Its temporary files are then
    // discarded, since nothing will copy them.
    for (const QString &uid : output->missingBlockTypes)
        report.refuse(QJSitePublisher::missingBlockTypeLine(description, uid));
    if (!output->missingBlockTypes.isEmpty()) {
        discard(*output);
        return std::nullopt;
    }
    return output;
}

void QJPagePublisher::discard(const QJPagePublishOutput &output) const
{
    // Only a folder the framework made under the system temporary folder;
    // removal takes links away without following them.
    const QString folder = output.tempFilesDirectory;
    // All three must hold: removal is enabled, the folder's resolved path lies inside the resolved
    // temporary folder, and its name starts with "cairns-".
    if (m_removesTemporaryFiles
        && QJPageWriter::isInside(QFileInfo(folder).canonicalFilePath(), QDir(QDir::tempPath()).canonicalPath())
        && QFileInfo(folder).fileName().startsWith(QLatin1String("cairns-")))
        QDir(folder).removeRecursively();
}

void QJPagePublisher::addFolders(const QJPageDescription &description, const QJPagePublishOutput &output,
                                 QJOutputFolders &folders) const
{
    const QString page = pageFolder(description);
    // QJOutputFolders drops duplicates, so the common folder added for every page is listed once.
    folders.add(page);
    folders.add(QDir(page).filePath(output.filesFolderName));
    folders.add(QDir(m_outputFolder).filePath(commonFolderPath()));
}

QString QJPagePublisher::write(const QJPageDescription &description, const QJPagePublishOutput &output,
                               const QHash<QString, QJSiteFiles> &siteFiles, const QString &siteTitle,
                               QJPublishReport &report, QJPublishManifest &manifest) const
{
    PageWriting page(m_calls, description, output, pageFolder(description),
                     QDir(m_outputFolder).filePath(commonFolderPath()), report, manifest);
    page.writeOwnFiles();
    // Generated files are copied before discard removes their temporary folder.
    page.copyGeneratedFiles();
    discard(output);
    page.copyBlockFiles();
    page.copySharedFiles(javascriptFolder());
    page.copyCloudRuntime();
    page.linkSiteFiles(siteFiles);
    // Written last, because the index links the files, scripts and PHP collected by the steps
    // above.
    const QString index = page.writeIndex(siteTitle);
    // Only a page whose index was written counts as published.
    if (!index.isNull())
        report.addPublishedPage(index);
    return index;
}
