#pragma once

#include "QJFrameworkLoader.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// Puts a copy of the built framework alone into `folder`, without the network
// library the build puts beside it, and points `environment` at it: `cairns`
// then runs as where that library is missing. False when the copy fails.
inline bool useFrameworkAloneIn(const QString &folder, QProcessEnvironment &environment)
{
    const QString name = QStringLiteral("lib%1.so").arg(QJFrameworkLoader::frameworkName());
    if (!QFile::copy(QStringLiteral(CAIRNS_BINARY_DIR "/lib/") + name, folder + QLatin1Char('/') + name))
        return false;
    environment.insert(QStringLiteral("CAIRNS_FRAMEWORK"), folder);
    return true;
}

// Where that framework looks for the network library.
inline QString networkLibraryIn(const QString &folder)
{
    return folder + QStringLiteral("/libQJCairnsKitNetwork_%1.so").arg(sizeof(void *) * 8);
}
