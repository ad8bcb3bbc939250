/*
 * Exported C functions over the block library: its list, one block's report, its uids,
 * uninstalling a block, comparing versions and launching an installer. The list, uid and uninstall
 * calls each build their own QJSlicesController and fill it with update; a block named by uid or
 * path is found through findBlock. Incoming texts are read as UTF-8 and paths through
 * QFile::decodeName; answered texts are copies from QJEntryPointSupport.
 */
#include "framework/QJLibraryEntryPoints.h"

#include "framework/QJEntryPointSupport.h"
#include "framework/QJEntryPoints.h"
#include "kit/NSStringVersion.h"
#include "kit/QJInstallLauncher.h"
#include "kit/QJSlice.h"
#include "kit/library/QJLibraryReport.h"
#include "kit/library/QJSlicesController.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace {

QString textOf(const char *text)
{
    // A null pointer gives a null QString, which LibraryList takes as "all".
    return text ? QString::fromUtf8(text) : QString();
}

// A bundle path names the bundle itself, with or without a uid; anything else
// is a uid looked up in the shared list.
std::shared_ptr<QJSlice> findBlock(const QString &uidOrPath)
{
    const QFileInfo file(uidOrPath);
    // A slash or an existing folder means a path: "a/b" that is no folder answers null without a
    // uid lookup.
    if (uidOrPath.contains(QLatin1Char('/')) || file.isDir()) {
        const auto slice = file.isDir() ? QJSlice::sliceWithPath(file.absoluteFilePath()) : nullptr;
        // A bundle whose info cannot be read counts as not found.
        return slice && slice->info() ? slice : nullptr;
    }
    return QJSlicesController::itemForUid(uidOrPath);
}

} // namespace

QJ_EXPORT char *QJCairnsKitLibraryList(const char *type, const char *search, int withHidden, int withPaths,
                                       char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    QString libType = textOf(type);
    // All types are asked for with a null type.
    if (libType.isNull() || libType == QLatin1String("all"))
        libType = QString();
    else if (libType != QLatin1String("cairn") && libType != QLatin1String("template") && libType != QLatin1String("media"))
        return QJEntryPointSupport::fail(error, QStringLiteral("unknown library type '%1'").arg(libType));
    QJSlicesController list;
    list.setLibType(libType);
    list.update();
    if (search)
        list.setFilterPredicate(LibController::titleContains(textOf(search)));
    return QJEntryPointSupport::copyText(QJLibraryReport::listReport(list, withHidden != 0, withPaths != 0));
}

QJ_EXPORT char *QJCairnsKitLibraryShow(const char *uidOrPath, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    const QString name = textOf(uidOrPath);
    // An empty name skips the lookup, so the error names ''.
    const auto slice = name.isEmpty() ? nullptr : findBlock(name);
    if (!slice)
        return QJEntryPointSupport::fail(error, QStringLiteral("no block '%1' in the library").arg(name));
    return QJEntryPointSupport::copyText(QJLibraryReport::showReport(slice));
}

QJ_EXPORT char *QJCairnsKitLibraryUids()
{
    QJEntryPointSupport::finishLoading();
    QJSlicesController list;
    list.update();
    QStringList uids;
    // Each uid carries its own newline, so the joined text ends with one; items without a uid are
    // skipped, and an empty library answers an empty text, not null.
    for (const auto &item : list.arrangedObjects()) {
        if (!item->uid().isEmpty())
            uids << item->uid() + QLatin1Char('\n');
    }
    return QJEntryPointSupport::copyText(uids);
}

QJ_EXPORT int QJCairnsKitLibraryUninstall(const char *uidOrPath, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    const QString name = textOf(uidOrPath);
    const auto block = name.isEmpty() ? nullptr : findBlock(name);
    QJSlicesController list;
    list.update();
    LibController::Item listed;
    // The block is matched by path against this list's items, since the uninstall works on a
    // listed item; a bundle found by path but not listed fails as not found.
    for (const auto &item : list.arrangedObjects()) {
        if (block && item->path() == block->path())
            listed = item;
    }
    if (!listed) {
        QJEntryPointSupport::fail(error, QStringLiteral("no block '%1' in the library").arg(name));
        return 2;
    }
    if (!listed->uninstallable()) {
        QJEntryPointSupport::fail(error, QStringLiteral("'%1' is not in the user library (%2) and cannot be uninstalled")
                                             .arg(name, LibController::libPath()));
        return 2;
    }
    list.selectObject(listed);
    // The list refills itself on the main queue once the bundle has moved.
    QEventLoop loop;
    bool moved = false;
    // The loop runs only when the uninstall started; the callback records the result before ending
    // it, and an uninstall that did not start leaves moved false.
    const bool tried = list.doUninstall([&](bool result) {
        moved = result;
        loop.quit();
    });
    if (tried)
        loop.exec();
    if (!moved) {
        QJEntryPointSupport::fail(error, QStringLiteral("could not move %1 to the trash").arg(listed->path()));
        return 2;
    }
    return 0;
}

QJ_EXPORT int QJCairnsKitVersionIsAbove(const char *version, const char *other)
{
    QJEntryPointSupport::finishLoading();
    // Null texts compare as null QStrings.
    return NSString::versionIsAbove(textOf(version), textOf(other)) ? 1 : 0;
}

QJ_EXPORT void QJCairnsKitLaunchInstaller(const char *name, const char *bundlePath)
{
    QJEntryPointSupport::finishLoading();
    // A null bundle path is passed on as a null QString.
    QJInstallLauncher::launchInstaller(textOf(name), bundlePath ? QFile::decodeName(bundlePath) : QString());
}
