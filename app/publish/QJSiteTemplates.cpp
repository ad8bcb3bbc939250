/*
 * Renders each block type's site output once on a page placed at the shared folder, keeping the
 * outputs that have content and a uid fit to name a folder. render() must run before addFolders()
 * and write(), which work only from the block types it kept. write() answers, per uid, the paths
 * the pages link to.
 */
#include "publish/QJSiteTemplates.h"

#include "publish/QJOutputFolders.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPagePublisher.h"
#include "publish/QJPageWriter.h"
#include "publish/QJPublishReport.h"

#include <QDir>

#include <algorithm>

namespace {

// A uid names a folder when it is made of ASCII letters, digits, ".", "_" and
// "-", and is no "." or "..".
bool namesFolder(const QString &uid)
{
    // all_of holds for an empty uid, hence the isEmpty test below; "." and ".." pass the character
    // test and are refused separately.
    const bool plain = std::all_of(uid.begin(), uid.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_')
               || c == QLatin1Char('-');
    });
    return plain && !uid.isEmpty() && uid != QLatin1String(".") && uid != QLatin1String("..");
}

} // namespace

QJSiteTemplates::QJSiteTemplates(const QJPageCalls &calls, const QJPagePublisher &publisher,
                                 const QString &outputFolder)
    : m_calls(calls), m_publisher(publisher),
      m_commonFolder(QDir(QDir(outputFolder).absolutePath()).filePath(QJPagePublisher::commonFolderPath()))
{
}

void QJSiteTemplates::render(const QStringList &uids, QJPublishReport &report)
{
    QStringList done;
    QJPageHandle *page = nullptr;
    for (const QString &uid : uids) {
        // A uid listed by several pages is rendered only once, at its first place in the list.
        if (done.contains(uid))
            continue;
        done << uid;
        // One page serves every uid: it is made at the first uid rendered and destroyed after the
        // loop, and with no uids none is made.
        if (!page)
            page = m_calls.createPage(QStringLiteral("site"), QString(), QJPagePublisher::commonFolderPath(), QString());
        QJPageExportParameters parameters = m_publisher.exportParameters(QJPagePublisher::commonFolderPath());
        parameters.filesFolderName = uid;
        QString error;
        std::optional<QJSitePublishOutput> output;
        if (m_calls.setExportParameters(page, parameters, &error))
            output = m_calls.siteOutput(page, uid, &error);
        // A failure to set the parameters or to render gives one problem line and the uid is
        // skipped; error then holds the failing step's text.
        if (!output) {
            report.problem(QStringLiteral("block type '%1': its site files are not published: %2").arg(uid, error));
            continue;
        }
        for (const QJPageProblem &problem : QJPageCalls::problems(output->problems))
            report.problem(QStringLiteral("block type '%1': %2").arg(uid, problem.text));
        // Output with nothing to write is dropped without a line, after its problems have been
        // reported.
        if (output->isEmpty())
            continue;
        // The uid becomes a folder name, so it is tested only for output that would be written.
        if (!namesFolder(uid)) {
            report.problem(QStringLiteral("block type '%1': its site files are not published: its uid cannot name a "
                                          "folder")
                               .arg(uid));
            continue;
        }
        m_blockTypes.append({uid, *output});
    }
    if (page)
        m_calls.destroyPage(page);
}

void QJSiteTemplates::addFolders(QJOutputFolders &folders) const
{
    for (const BlockType &blockType : m_blockTypes)
        folders.add(QDir(m_commonFolder).filePath(blockType.uid));
}

QHash<QString, QJSiteFiles> QJSiteTemplates::write(QJPublishReport &report, QJPublishManifest &manifest) const
{
    QHash<QString, QJSiteFiles> written;
    for (const BlockType &blockType : m_blockTypes) {
        QJPageWriter writer(m_calls, QStringLiteral("block type '%1'").arg(blockType.uid), report, manifest);
        const QJSitePublishOutput &output = blockType.output;
        const QDir folder(QDir(m_commonFolder).filePath(blockType.uid));
        QJSiteFiles files;
        files.html = output.html;
        // Writes a template text when it is not empty and answers its path relative to the shared
        // folder, such as "<uid>/site.css"; an empty text or a failed write answers a null string,
        // marking the template as absent.
        const auto file = [&](const QString &text, const QString &name) {
            return !text.isEmpty() && writer.write(folder.filePath(name), text.toUtf8())
                       ? blockType.uid + QLatin1Char('/') + name
                       : QString();
        };
        files.css = file(output.css, QStringLiteral("site.css"));
        files.js = file(output.js, QStringLiteral("site.js"));
        files.php = file(output.php, QStringLiteral("site.php"));
        // site.html is written too, but its path is not kept: files.html carries the HTML text
        // itself.
        file(output.html, QStringLiteral("site.html"));
        for (const QJPublishFile &entry : output.files)
            writer.copyConfined(entry, folder.path(), "site file");
        written.insert(blockType.uid, files);
    }
    return written;
}
