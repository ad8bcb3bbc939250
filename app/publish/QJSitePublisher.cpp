#include "publish/QJSitePublisher.h"

#include "publish/QJOutputFolders.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPageProblem.h"
#include "publish/QJPagePublisher.h"
#include "publish/QJPageStores.h"
#include "publish/QJPublishManifest.h"
#include "publish/QJSiteTemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A page object for the length of a run.
class PageHandle
{
public:
    PageHandle(const QJPageCalls &calls, const QJPageDescription &page)
        : m_calls(calls), handle(calls.createPage(page.id, page.title, page.location, QStringLiteral("index.html")))
    {
    }
    ~PageHandle() { m_calls.destroyPage(handle); }
    PageHandle(const PageHandle &) = delete;
    PageHandle &operator=(const PageHandle &) = delete;

private:
    const QJPageCalls &m_calls;

public:
    QJPageHandle *const handle;
};

// The whole file in a buffer of its own size: reading it all at once rounds
// the buffer up to a power of two, a megabyte more for a large page's file.
// A file of no known size (a pipe, a file the system sizes 0) is read as it
// comes.
QByteArray contents(QFile &file)
{
    if (file.isSequential() || file.size() <= 0)
        return file.readAll();
    QByteArray bytes(file.size(), Qt::Uninitialized);
    bytes.truncate(qMax<qint64>(file.read(bytes.data(), bytes.size()), 0));
    return bytes;
}

} // namespace

QString QJSitePublisher::missingBlockTypeLine(const QJPageDescription &page, const QString &uid)
{
    return QStringLiteral("%1: no library folder holds the block type \"%2\"; add the block's bundle to a library "
                          "folder")
        .arg(QJPageProblem::pageName(page), uid);
}

void QJSitePublisher::checkSite(const QJSiteDescription &site, const QString &outputFolder, QJPublishReport &report)
{
    for (const QString &line : site.check())
        report.refuse(line);
    const QFileInfo out(outputFolder);
    if (out.exists() && !out.isDir())
        report.refuse(QStringLiteral("the output %1 is no folder").arg(outputFolder));
}

QJPublishReport QJSitePublisher::publish(const QJSiteDescription &site, const QString &outputFolder) const
{
    QJPublishReport report;
    checkSite(site, outputFolder, report);
    QList<QByteArray> templates;
    for (const QJPageDescription &page : site.pages) {
        // A page without a file is already refused by the site's check; opening
        // an empty name would only add Qt's own warning to the user's output.
        if (page.templatePath.isEmpty()) {
            templates << QByteArray();
            continue;
        }
        QFile file(page.templatePath);
        if (file.open(QIODevice::ReadOnly))
            templates << contents(file);
        else
            templates << QByteArray();
        if (!file.isOpen())
            report.refuse(QStringLiteral("%1: cannot read the page file %2: %3")
                              .arg(QJPageProblem::pageName(page), page.templatePath, file.errorString()));
    }
    if (report.isRefused())
        return report;

    QStringList libraryProblems;
    for (const QString &line : m_calls.loadLibraryFolders(site.libraries, &libraryProblems))
        report.refuse(line);
    for (const QString &line : libraryProblems)
        report.problem(line);

    // Every page is built before the first is written: a template that holds
    // no page tree refuses the run.
    std::vector<std::unique_ptr<PageHandle>> handles;
    QList<OpenPage> pages;
    for (qsizetype i = 0; i < site.pages.size() && !report.isRefused(); ++i) {
        const QJPageDescription &description = site.pages.at(i);
        handles.push_back(std::make_unique<PageHandle>(m_calls, description));
        QString error;
        QList<QJPageProblem> problems;
        const int built = m_calls.buildRoot(handles.back()->handle, templates.at(i), site.folder, &problems, &error);
        // The page file's bytes are read into its tree: held any longer, a
        // large page's would stay beside its rendered output for the whole run.
        templates[i] = QByteArray();
        if (built < 0)
            report.refuse(QStringLiteral("%1: %2: %3")
                              .arg(QJPageProblem::pageName(description), description.templatePath, error));
        else if (m_stores && !m_stores->attach(handles.back()->handle, &error))
            report.refuse(QStringLiteral("%1: no document store can be made for its pictures: %2")
                              .arg(QJPageProblem::pageName(description), error));
        // A block type no library holds refuses the run; it is named with the
        // folders searched and the closest uid there is.
        QStringList lines;
        for (const QJPageProblem &problem : problems) {
            if (problem.kind == QJPageProblem::Kind::MissingBlockType)
                report.refuse(problem.line(description, site.libraries));
            else
                lines << problem.line(description, site.libraries);
        }
        pages.append({handles.back()->handle, lines});
    }
    if (!report.isRefused())
        publishPages(site, pages, outputFolder, true, report);
    handles.clear();
    m_calls.clearLibrary();
    return report;
}

void QJSitePublisher::publishPages(const QJSiteDescription &site, const QList<OpenPage> &pages,
                                   const QString &outputFolder, bool removesTemporaryFiles,
                                   QJPublishReport &report) const
{
    if (report.isRefused())
        return;
    QJPagePublisher publisher(m_calls, outputFolder);
    publisher.setPreview(m_preview);
    publisher.setRemovesTemporaryFiles(removesTemporaryFiles);

    QList<QJPagePublishOutput> outputs;
    QStringList blockTypes;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (auto output = publisher.render(pages.at(i).handle, site.pages.at(i), report)) {
            blockTypes += output->siteBlockTypes;
            outputs << std::move(*output);
        }
    }
    const auto discardAll = [&] {
        for (const QJPagePublishOutput &output : outputs)
            publisher.discard(output);
    };
    if (report.isRefused())
        return discardAll();
    QJSiteTemplates siteTemplates(m_calls, publisher, outputFolder);
    siteTemplates.render(blockTypes, report);

    QJOutputFolders folders;
    folders.add(QDir(outputFolder).absolutePath());
    for (qsizetype i = 0; i < pages.size(); ++i)
        publisher.addFolders(site.pages.at(i), outputs.at(i), folders);
    siteTemplates.addFolders(folders);
    if (!folders.make(report))
        return discardAll();

    QJPublishManifest manifest(outputFolder);
    manifest.readPrevious(report);
    if (!site.isWholeSite) {
        // Shared files stay: a page published on its own may not need them
        // while the rest of the site does.
        QStringList own;
        for (const QJPageDescription &page : site.pages)
            own += QJPagePublisher::ownFiles(page);
        manifest.limitRemovalTo(own);
    }
    const QHash<QString, QJSiteFiles> siteFiles = siteTemplates.write(report, manifest);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        for (const QString &line : pages.at(i).problems)
            report.problem(line);
        publisher.write(site.pages.at(i), outputs.at(i), siteFiles, site.title, report, manifest);
    }
    manifest.finish(report);
}
