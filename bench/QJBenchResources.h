#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A benchmark measures what a user's program does, or stops saying why it
// cannot: its figures would otherwise read as a user's while measuring less.

// The running benchmark's file name and folder, from the system: usable before
// the application object exists.
inline QFileInfo QJBenchProgram()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

// Stops the run with one line on the error output, exit code 2.
[[noreturn]] inline void QJBenchSetUpFails(const QString &why)
{
    std::fprintf(stderr, "%s: %s; this run would not measure what a user's does.\n",
                 qPrintable(QJBenchProgram().fileName()), qPrintable(why));
    std::exit(2);
}

// A benchmark linking the model's layers finds the framework's resources
// beside its own executable, where there are none: it would then measure a
// framework without its built-in definitions, styles and scripts, doing less
// than a user's does. This points it at the resources the build put beside the
// framework (`../lib/QJCairnsKit.resources` from the bin folder), or keeps
// $CAIRNS_RESOURCES when set, and stops the run when the folder lacks `probe`
// (a file a user's framework reads in the measured work).
inline void QJUseFrameworkResources(const char *probe)
{
    QString folder = qEnvironmentVariable("CAIRNS_RESOURCES");
    if (folder.isEmpty()) {
        folder = QDir::cleanPath(QJBenchProgram().dir().absoluteFilePath(QStringLiteral("../lib/QJCairnsKit.resources")));
        qputenv("CAIRNS_RESOURCES", QFile::encodeName(folder));
    }
    if (!QFileInfo(QDir(folder).filePath(QString::fromUtf8(probe))).isFile())
        QJBenchSetUpFails(QStringLiteral("no framework resources: %1/%2 is missing; build the framework, or set "
                                         "CAIRNS_RESOURCES to its resources folder")
                              .arg(folder, QString::fromUtf8(probe)));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QJ_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QJ_BENCH_SANITIZED 1
#endif

// What a budget is set for: the Release build a user runs (optimised, its
// assertions off, no sanitizer), with the framework's resources.
inline bool QJCheckBenchSetUp()
{
#if !defined(NDEBUG)
    QJBenchSetUpFails(QStringLiteral("built without Release optimisation (its assertions are on); build it in Release "
                                     "(cmake -DCMAKE_BUILD_TYPE=Release -DQJ_BUILD_BENCH=ON)"));
#elif defined(QJ_BENCH_SANITIZED)
    QJBenchSetUpFails(QStringLiteral("built with sanitizers; build it in Release without QJ_SANITIZE"));
#endif
    QJUseFrameworkResources("defaultControls.plist");
    return true;
}
