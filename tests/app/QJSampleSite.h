#pragma once

#include "app/QJCairnsCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The sample site in examples/site, published by the built `cairns` into a
// temporary folder, and the outside tools the site is checked with.
namespace QJSampleSite {

inline QString examplesFolder(const QString &name)
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/") + name;
}

inline QString siteFolder()
{
    return examplesFolder(QStringLiteral("site"));
}

// The sample site of text elements, in examples/text-site.
inline QString textSiteFolder()
{
    return examplesFolder(QStringLiteral("text-site"));
}

// The three HTML output settings all off, and all on.
inline QList<QStringList> htmlOutputSettings()
{
    return {{},
            {QStringLiteral("--html-comments"), QStringLiteral("--html-indents"), QStringLiteral("--html-linebreaks")}};
}

// Publishes a site folder with the extra options into a temporary folder,
// which is gone when the answer is; `run` keeps what the command answered.
inline std::unique_ptr<QTemporaryDir> publish(const QString &site, const QStringList &options, CommandResult &run)
{
    auto out = std::make_unique<QTemporaryDir>();
    run = cairns(QStringList{QStringLiteral("publish"), QStringLiteral("--site"), site, QStringLiteral("--out"),
                             out->path()} +
                 options);
    return out;
}

// Publishes a sample site (the main one unless told); fails the calling test
// when the command does not answer 0.
inline std::unique_ptr<QTemporaryDir> publish(const QStringList &options = {}, const QString &site = siteFolder())
{
    CommandResult run;
    auto out = publish(site, options, run);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return out;
}

// The published pages of the main sample site, in the order of its site.plist.
inline QStringList pages(const QTemporaryDir &out)
{
    return {out.filePath(QStringLiteral("index.html")), out.filePath(QStringLiteral("about/team/index.html")),
            out.filePath(QStringLiteral("code/index.html")), out.filePath(QStringLiteral("pictures/index.html"))};
}

// The published pages of the text sample site.
inline QStringList textSitePages(const QTemporaryDir &out)
{
    return {out.filePath(QStringLiteral("index.html")), out.filePath(QStringLiteral("more/index.html"))};
}

// The tool's path. A missing tool fails the test: these checks must never
// pass silently (scripts/install-deps.sh installs both).
inline QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(path.isEmpty()) << name << " is not installed: run scripts/install-deps.sh";
    return path;
}

struct ToolRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun run(const QString &program, const QStringList &arguments, int timeoutMilliseconds)
{
    ToolRun result;
    if (program.isEmpty())
        return result;
    QProcess process;
    process.start(program, arguments);
    result.finished = process.waitForFinished(timeoutMilliseconds);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Debian's tidy reads a published page: it must find neither an error nor a
// warning. A missing tidy fails the calling test.
inline void expectTidyClean(const QString &page)
{
    const ToolRun checked =
        run(tool("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), page}, 60000);
    ASSERT_TRUE(checked.finished) << "tidy did not finish on " << page.toStdString();
    // tidy answers 0 when clean, 1 for warnings and 2 for errors.
    EXPECT_EQ(checked.exitCode, 0) << page.toStdString() << "\n" << checked.err.toStdString();
    EXPECT_TRUE(checked.err.isEmpty()) << page.toStdString() << "\n" << checked.err.toStdString();
}

// The addresses a published file names: href and src attributes in markup,
// url() in style sheets.
inline QStringList references(const QString &text)
{
    static const QRegularExpression attribute(QStringLiteral("(?:href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"));
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^'\")]*))\\s*\\)"));
    QStringList found;
    for (const QRegularExpression *pattern : {&attribute, &url}) {
        for (auto match = pattern->globalMatch(text); match.hasNext();) {
            const auto next = match.next();
            for (int group = 1; group <= next.lastCapturedIndex(); ++group) {
                if (!next.captured(group).isNull()) {
                    found << next.captured(group).trimmed();
                    break;
                }
            }
        }
    }
    return found;
}

// The references of a published file that name no file: every relative
// address must resolve from the file's folder; anchors within the page and
// addresses with a scheme are left alone.
inline QStringList unresolvedReferences(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {path + QLatin1String(" cannot be read")};
    QStringList unresolved;
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    for (const QString &reference : references(QString::fromUtf8(file.readAll()))) {
        if (reference.startsWith(QLatin1Char('#')) || scheme.match(reference).hasMatch())
            continue;
        const QString target = reference.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
        if (target.isEmpty() || !QFileInfo(QFileInfo(path).dir().filePath(target)).isFile())
            unresolved << reference;
    }
    return unresolved;
}

// A published page and the style sheets in the "files" folder beside it.
inline QStringList pageAndStyleSheets(const QString &page)
{
    QStringList files{page};
    const QDir filesFolder(QFileInfo(page).dir().filePath(QStringLiteral("files")));
    for (const QString &sheet : filesFolder.entryList({QStringLiteral("*.css")}))
        files << filesFolder.filePath(sheet);
    return files;
}

} // namespace QJSampleSite
