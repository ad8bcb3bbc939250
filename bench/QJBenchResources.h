#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

// A benchmark linking the model's layers finds the framework's resources
// beside its own executable, where there are none: it would then measure a
// framework without its built-in definitions, styles and scripts, doing less
// than a user's does. This points it at the resources the build put beside the
// framework (`../lib/QJCairnsKit.resources` from the bin folder), or keeps
// $CAIRNS_RESOURCES when set, and stops the run, saying why, when the folder
// lacks `probe` (a file a user's framework reads in the measured work). Call
// it once the application object exists.
inline void QJUseFrameworkResources(const char *probe)
{
    QString folder = qEnvironmentVariable("CAIRNS_RESOURCES");
    if (folder.isEmpty()) {
        folder = QDir::cleanPath(
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../lib/QJCairnsKit.resources")));
        qputenv("CAIRNS_RESOURCES", QFile::encodeName(folder));
    }
    if (!QFileInfo(QDir(folder).filePath(QString::fromUtf8(probe))).isFile()) {
        std::fprintf(stderr,
                     "%s: no framework resources: %s/%s is missing; build the framework, or set CAIRNS_RESOURCES to "
                     "its resources folder. Without them this run would not measure what a user's does.\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(folder), probe);
        std::exit(2);
    }
}
