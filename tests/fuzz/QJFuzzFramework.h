#pragma once

#include "QJFrameworkLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdlib>
#include <memory>

// What every fuzz target that loads the framework needs first: an application
// (the replay main makes one; a fuzzer binary has none), its caches in a folder
// of its own, no log output (a fuzz run would spend its time printing
// refusals), and the framework loaded from the program's folder, as the
// program loads it. Aborts when any of it fails.
inline void qjFuzzLoadFramework(const QTemporaryDir &caches, QJFrameworkLoader &loader)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static const auto application =
        QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
    if (!caches.isValid())
        std::abort();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(caches.path()));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (!loader.load(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()))
        std::abort();
}
