/*
 * Resolves a framework resource name to a path under the framework resources folder. Found paths
 * are remembered in a table guarded by a lock, keyed by the relative path. A lookup that finds no
 * file records nothing, so it is tried on disk again next time.
 */
#include "kit/QJFrameworkResources.h"

#include "foundation/NSString.h"
#include "foundation/QJStandardPaths.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

// Guards the table of found paths; taken alone, never while reading a file.
std::mutex resourcesLock;
QHash<QString, QString> &foundPaths()
{
    static QHash<QString, QString> paths;
    return paths;
}

} // namespace

QString QJFrameworkResources::pathForResource(const QString &name, const QString &type, const QString &folder)
{
    const QString file = NSString::stringByAppendingPathExtension(name, type);
    // Example: name "page", type "css" and folder "styles" give "styles/page.css". That relative
    // text is the cache key.
    const QString relative = folder.isEmpty() ? file : NSString::stringByAppendingPathComponent(folder, file);
    {
        std::lock_guard lock(resourcesLock);
        const auto found = foundPaths().constFind(relative);
        if (found != foundPaths().constEnd())
            return *found;
    }
    // The disk check runs without the lock. Two threads asking for the same new resource may both
    // check, and both insert under the same key.
    const QString path =
        NSString::stringByAppendingPathComponent(QJStandardPaths::frameworkResourcesFolder(), relative);
    // A missing file answers null and is not recorded, so a resource added later is found on a
    // later call.
    if (!QFileInfo::exists(path))
        return QString();
    std::lock_guard lock(resourcesLock);
    foundPaths().insert(relative, path);
    return path;
}
