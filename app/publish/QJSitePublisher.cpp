#include "publish/QJSitePublisher.h"

#include "publish/QJPageCalls.h"
#include "publish/QJPagePublisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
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

} // namespace

QJPublishReport QJSitePublisher::publish(const QJSiteDescription &site, const QString &outputFolder) const
{
    QJPublishReport report;
    for (const QString &line : site.check())
        report.refuse(line);
    QList<QByteArray> templates;
    for (const QJPageDescription &page : site.pages) {
        QFile file(page.templatePath);
        if (file.open(QIODevice::ReadOnly))
            templates << file.readAll();
        else
            templates << QByteArray();
        if (!page.templatePath.isEmpty() && !file.isOpen())
            report.refuse(QStringLiteral("page '%1': cannot read the template %2").arg(page.id, page.templatePath));
    }
    const QFileInfo out(outputFolder);
    if (out.exists() && !out.isDir())
        report.refuse(QStringLiteral("the output %1 is no folder").arg(outputFolder));
    if (report.isRefused())
        return report;

    QStringList libraryProblems;
    for (const QString &library : m_calls.loadLibraryFolders(site.libraries, &libraryProblems))
        report.problem(QStringLiteral("the block library folder %1 is missing").arg(library));
    for (const QString &line : libraryProblems)
        report.problem(line);

    // Every page is built before the first is written: a template that holds
    // no page tree refuses the run.
    std::vector<std::unique_ptr<PageHandle>> pages;
    QList<QStringList> buildProblems;
    for (qsizetype i = 0; i < site.pages.size(); ++i) {
        const QJPageDescription &description = site.pages.at(i);
        pages.push_back(std::make_unique<PageHandle>(m_calls, description));
        QString error;
        QStringList problems;
        if (m_calls.buildRoot(pages.back()->handle, templates.at(i), &problems, &error) < 0)
            report.refuse(QStringLiteral("page '%1': %2: %3").arg(description.id, description.templatePath, error));
        buildProblems << problems;
    }
    if (!report.isRefused() && !QDir().mkpath(outputFolder))
        report.refuse(QStringLiteral("cannot make the output folder %1").arg(outputFolder));
    if (!report.isRefused()) {
        QJPagePublisher publisher(m_calls, outputFolder);
        publisher.setPreview(m_preview);
        publisher.setRemovesTemporaryFiles(true);
        for (qsizetype i = 0; i < site.pages.size(); ++i) {
            const QJPageDescription &description = site.pages.at(i);
            for (const QString &line : buildProblems.at(i))
                report.problem(QStringLiteral("page '%1': %2").arg(description.id, line));
            publisher.publishPage(pages.at(size_t(i))->handle, description, site.title, report);
        }
    }
    pages.clear();
    m_calls.clearLibrary();
    return report;
}
