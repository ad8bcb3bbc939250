#include "publish/QJPagePublisher.h"

#include "publish/QJPageCalls.h"
#include "publish/QJPageTemplate.h"
#include "publish/QJPublishReport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSaveFile>

#include <functional>

namespace {

const QString commonFolderPath = QStringLiteral("rw_common/plugins/cairns");

struct JavascriptLibrary
{
    const char *need;
    const char *source; // inside the javascript folder
};

// In the order the page loads them: jQuery UI needs jQuery, and the page
// script takes jQuery private (noConflict) after both have loaded.
const JavascriptLibrary javascriptLibraries[] = {
    {"needsJQuery", "jquery/jquery.min.js"},
    {"needsJQueryUI", "jquery-ui/jquery-ui.min.js"},
    {"needsMooTools", "mootools/mootools-core.min.js"},
};

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// A path placed between single quotes in the page's PHP prologue.
QString singleQuotedPhp(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return quoted;
}

using Writing = std::function<void(QIODevice &)>;

bool writeFile(const QString &path, const Writing &writeTo)
{
    // A save file replaces whatever stands at the path (a link included)
    // instead of writing through it; a failed write fails the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    writeTo(file);
    return file.commit();
}

bool isInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// Everything one page writes, with where it goes.
class PageWriter
{
public:
    PageWriter(const QJPageCalls &calls, const QString &pageID, QJPublishReport &report)
        : m_calls(calls), m_pageID(pageID), m_report(report)
    {
    }

    void problem(const QString &line) const { m_report.problem(QStringLiteral("page '%1': %2").arg(m_pageID, line)); }

    bool write(const QString &path, const QString &text)
    {
        return write(path, [&](QIODevice &file) { file.write(text.toUtf8()); });
    }

    bool write(const QString &path, const Writing &writeTo)
    {
        if (!claim(path, QString()))
            return false;
        if (writeFile(path, writeTo))
            return true;
        problem(QStringLiteral("cannot write %1").arg(path));
        return false;
    }

    bool copy(const QString &source, const QString &destination)
    {
        if (m_claims.value(destination) == source && !source.isEmpty())
            return true; // listed twice: copied already
        if (!claim(destination, source))
            return false;
        if (m_calls.exportAsset(source, destination))
            return true;
        problem(QStringLiteral("cannot copy %1 to %2").arg(source, destination));
        return false;
    }

    // Copies a file a block type names into the folder under its last name
    // component, when its real path lies inside the block type's resources
    // folder.
    void copyConfined(const QJsonObject &file, const QString &destinationFolder, const char *what)
    {
        const QString source = file.value(QStringLiteral("source")).toString();
        const QString folder = QFileInfo(file.value(QStringLiteral("folder")).toString()).canonicalFilePath();
        const QFileInfo info(source);
        const QString real = info.canonicalFilePath();
        if (real.isEmpty()) {
            problem(QStringLiteral("%1 %2 is missing").arg(QLatin1String(what), source));
            return;
        }
        if (!isInside(real, folder) || !QFileInfo(real).isFile() || info.fileName().isEmpty()) {
            problem(QStringLiteral("%1 %2 refused: it is no file inside its block's resources folder")
                        .arg(QLatin1String(what), source));
            return;
        }
        copy(real, QDir(destinationFolder).filePath(info.fileName()));
    }

    // The page's generated files (images) from its temporary folder; links are
    // skipped, sub-folders kept.
    void copyTemporaryFiles(const QString &temporaryFolder, const QString &filesFolder)
    {
        if (temporaryFolder.isEmpty())
            return;
        const QDir from(temporaryFolder);
        QDirIterator it(temporaryFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            if (entry.isSymLink())
                continue;
            const QString target = QDir(filesFolder).filePath(from.relativeFilePath(entry.filePath()));
            if (entry.isDir()) {
                if (!QDir().mkpath(target))
                    problem(QStringLiteral("cannot make the folder %1").arg(target));
            } else if (entry.isFile()) {
                copy(entry.filePath(), target);
            }
        }
    }

private:
    // Files are named by their last name component, so two sources may meet at
    // one destination: the first keeps it, and the page's own files come first.
    bool claim(const QString &destination, const QString &source)
    {
        const auto claimed = m_claims.constFind(destination);
        if (claimed == m_claims.cend()) {
            m_claims.insert(destination, source);
            return true;
        }
        problem(QStringLiteral("%1 skipped: %2 is taken by %3")
                    .arg(source.isEmpty() ? QStringLiteral("a page file") : source, destination,
                         claimed->isEmpty() ? QStringLiteral("a page file") : *claimed));
        return false;
    }

    const QJPageCalls &m_calls;
    QString m_pageID;
    QJPublishReport &m_report;
    QHash<QString, QString> m_claims;
};

} // namespace

QJPagePublisher::QJPagePublisher(const QJPageCalls &calls, const QString &outputFolder)
    : m_calls(calls), m_outputFolder(outputFolder)
{
}

QString QJPagePublisher::javascriptFolder()
{
    const QString override = qEnvironmentVariable("CAIRNS_JAVASCRIPT_DIR");
    return override.isEmpty() ? QStringLiteral("/usr/share/javascript") : override;
}

QJsonObject QJPagePublisher::exportParameters(const QString &location) const
{
    const QString docRoot = location.isEmpty() ? QString() : QStringLiteral("../").repeated(location.count(QLatin1Char('/')) + 1);
    return QJsonObject{
        {QStringLiteral("location"), location},
        {QStringLiteral("filesFolderName"), QStringLiteral("files")},
        {QStringLiteral("pluginCommonPath"), docRoot + QStringLiteral("rw_common/plugins/cairns")},
        {QStringLiteral("themeCommonPath"), docRoot + QStringLiteral("rw_common/themes/cairns")},
        {QStringLiteral("resourcesFolderName"), QStringLiteral("resources")},
        {QStringLiteral("mode"), m_preview ? QStringLiteral("preview") : QStringLiteral("publish")},
    };
}

QString QJPagePublisher::publishPage(QJPageHandle *page, const QJPageDescription &description,
                                     const QString &siteTitle, QJPublishReport &report) const
{
    const QString location = QJSiteDescription::normalisedLocation(description.location);
    if (!QJSiteDescription::isValidPageID(description.id) || location.isNull()) {
        report.refuse(QStringLiteral("page '%1' at '%2' refused: its id or location cannot name files")
                          .arg(description.id, description.location));
        return QString();
    }
    QString error;
    if (!m_calls.setExportParameters(page, exportParameters(location), &error)) {
        report.refuse(QStringLiteral("page '%1': %2").arg(description.id, error));
        return QString();
    }
    std::shared_ptr<const char> content;
    const QJsonObject output = m_calls.publish(page, &content, &error);
    if (output.isEmpty()) {
        report.refuse(QStringLiteral("page '%1': %2").arg(description.id, error));
        return QString();
    }
    PageWriter writer(m_calls, description.id, report);
    for (const QJsonValue &line : output.value(QStringLiteral("problems")).toArray())
        writer.problem(line.toString());

    const QDir out(m_outputFolder);
    const QString pageFolder = location.isEmpty() ? out.absolutePath() : out.absoluteFilePath(location);
    const QString filesName = output.value(QStringLiteral("filesFolderName")).toString();
    const QString filesFolder = QDir(pageFolder).filePath(filesName);
    const QString commonFolder = out.absoluteFilePath(commonFolderPath);
    for (const QString &folder : {pageFolder, filesFolder, commonFolder}) {
        if (!QDir().mkpath(folder)) {
            report.refuse(QStringLiteral("page '%1': cannot make the folder %2").arg(description.id, folder));
            return QString();
        }
    }

    // The page's own files, each only when it has content.
    const auto pageFile = [&](const char *textKey, const char *nameKey) -> QString {
        const QString text = output.value(QLatin1String(textKey)).toString();
        const QString name = output.value(QLatin1String(nameKey)).toString();
        if (text.isEmpty() || !writer.write(QDir(filesFolder).filePath(name), text))
            return QString();
        return filesName + QLatin1Char('/') + name;
    };
    const QString css = pageFile("css", "cssFileName");
    const QString js = pageFile("js", "jsFileName");
    const QString php = pageFile("php", "phpFileName");

    const QString temporaryFolder = output.value(QStringLiteral("tempFilesDirectory")).toString();
    writer.copyTemporaryFiles(temporaryFolder, filesFolder);
    // Only a folder the framework made under the system temporary folder;
    // removal takes links away without following them.
    if (m_removesTemporaryFiles && isInside(QFileInfo(temporaryFolder).canonicalFilePath(), QDir(QDir::tempPath()).canonicalPath())
        && QFileInfo(temporaryFolder).fileName().startsWith(QLatin1String("cairns-")))
        QDir(temporaryFolder).removeRecursively();
    for (const QJsonValue &file : output.value(QStringLiteral("assets")).toArray())
        writer.copyConfined(file.toObject(), filesFolder, "asset");
    for (const QJsonValue &file : output.value(QStringLiteral("filesPage")).toArray())
        writer.copyConfined(file.toObject(), filesFolder, "page file");
    for (const QJsonValue &file : output.value(QStringLiteral("siteAssets")).toArray())
        writer.copyConfined(file.toObject(), commonFolder, "site asset");
    for (const QJsonValue &sheet : output.value(QStringLiteral("styleSheets")).toArray()) {
        const QString source = sheet.toString();
        writer.copy(source, QDir(commonFolder).filePath(QFileInfo(source).fileName()));
    }

    const QString commonHref = output.value(QStringLiteral("relativeDocRoot")).toString() + commonFolderPath
                               + QLatin1Char('/');
    QString scripts;
    for (const JavascriptLibrary &library : javascriptLibraries) {
        if (!output.value(QLatin1String(library.need)).toBool())
            continue;
        const QString source = QDir(javascriptFolder()).filePath(QLatin1String(library.source));
        const QString name = QFileInfo(source).fileName();
        if (!QFileInfo(source).isFile()) {
            writer.problem(QStringLiteral("the script library %1 is missing; install it (scripts/install-deps.sh)").arg(source));
            continue;
        }
        if (writer.copy(source, QDir(commonFolder).filePath(name)))
            scripts += QStringLiteral("<script src=\"%1\"></script>\n").arg(escaped(commonHref + name));
    }
    if (!js.isNull())
        scripts += QStringLiteral("<script src=\"%1\"></script>\n").arg(escaped(js));

    // The cloud runtime beside the style sheets; the page requires it by a
    // path from its own folder, so the site works wherever it is served.
    QString cloudRuntime;
    if (const QString source = output.value(QStringLiteral("cloudPhp")).toString(); !source.isEmpty()) {
        if (writer.copy(source, QDir(commonFolder).filePath(QStringLiteral("cloud.php"))))
            cloudRuntime = output.value(QStringLiteral("relativeDocRoot")).toString() + commonFolderPath
                           + QStringLiteral("/cloud.php");
    }

    const bool requiresPhp = output.value(QStringLiteral("requiresPhp")).toBool();
    QString prologue;
    if (requiresPhp) {
        prologue = QStringLiteral("<?php\n");
        if (!cloudRuntime.isNull())
            prologue += QStringLiteral("require_once __DIR__ . '/%1';\n").arg(singleQuotedPhp(cloudRuntime));
        if (output.value(QStringLiteral("requiresPhpSession")).toBool())
            prologue += QStringLiteral("session_start();\n");
        if (output.value(QStringLiteral("requiresPhpBuffer")).toBool())
            prologue += QStringLiteral("ob_start();\n");
        if (!php.isNull())
            prologue += QStringLiteral("include __DIR__ . '/%1';\n").arg(singleQuotedPhp(php));
        prologue += QStringLiteral("?>\n");
    }
    const QString title = description.title.isEmpty() ? siteTitle : description.title;
    const QMap<QString, QByteArray> values = {
        // Wrapped, not copied: the framework's text lives until the page is written.
        {QStringLiteral("content"), content ? QByteArray::fromRawData(content.get(), qstrlen(content.get())) : QByteArray()},
        {QStringLiteral("phpPrologue"), prologue.toUtf8()},
        {QStringLiteral("title"), escaped(title).toUtf8()},
        {QStringLiteral("commonFiles"), escaped(commonHref).toUtf8()},
        {QStringLiteral("pageStyleSheet"),
         css.isNull() ? QByteArray()
                      : QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">\n").arg(escaped(css)).toUtf8()},
        {QStringLiteral("pageHTML"), output.value(QStringLiteral("pageHTML")).toString().toUtf8()},
        {QStringLiteral("scripts"), scripts.toUtf8()},
    };
    const QString index = QDir(pageFolder).filePath(requiresPhp ? QStringLiteral("index.php") : QStringLiteral("index.html"));
    if (!writer.write(index, [&](QIODevice &file) { QJPageTemplate::standard().write(file, values); }))
        return QString();
    report.addPublishedPage(index);
    return index;
}
