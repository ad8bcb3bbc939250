#pragma once

#include "app/QJCairnsCommand.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The sample site in examples/site, published by the built `cairns` into a
// temporary folder, and the outside tools the site is checked with.
namespace QJSampleSite {

inline QString siteFolder()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/site");
}

// The sample site of text elements, in examples/text-site.
inline QString textSiteFolder()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/text-site");
}

// Publishes a sample site (the main one unless told) with the extra options;
// the folder is gone when the answer is. Fails the calling test when the
// command does not answer 0.
inline std::unique_ptr<QTemporaryDir> publish(const QStringList &options = {}, const QString &site = siteFolder())
{
    auto out = std::make_unique<QTemporaryDir>();
    const CommandResult run = cairns(QStringList{QStringLiteral("publish"), QStringLiteral("--site"), site,
                                                 QStringLiteral("--out"), out->path()} +
                                     options);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return out;
}

// The published pages of the main sample site, home first: its two locations.
inline QStringList pages(const QTemporaryDir &out)
{
    return {out.filePath(QStringLiteral("index.html")), out.filePath(QStringLiteral("about/team/index.html"))};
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

} // namespace QJSampleSite
