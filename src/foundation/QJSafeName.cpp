/*
 * Checks outside names before they are joined onto a folder. Simple text tests reject absolute
 * names, names starting with "~" and names with a ".." component. The folder and the joined path
 * are then both made absolute, resolved through symbolic links and compared by path prefix.
 */
#include "QJSafeName.h"

#include "NSString.h"

#include <QDir>

namespace {

const QChar kSlash = QLatin1Char('/');

QString resolvedAbsolute(const QString &path)
{
    const QString expanded = NSString::stringByExpandingTildeInPath(path);
    // Relative paths are taken against the process's current folder, so the answer depends on it.
    return NSString::stringByResolvingSymlinksInPath(QDir::current().absoluteFilePath(expanded));
}

bool resolvedIsInside(const QString &resolvedFolder, const QString &resolvedPath)
{
    if (resolvedPath == resolvedFolder)
        return true;
    // The trailing slash keeps out siblings whose names start the same way. For folder "/a/b", the
    // path "/a/bc" fails the "/a/b/" prefix while "/a/b/c" passes.
    const QString prefix = resolvedFolder.endsWith(kSlash) ? resolvedFolder : resolvedFolder + kSlash;
    return resolvedPath.startsWith(prefix);
}

} // namespace

namespace QJSafeName {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(kSlash)
        && !name.contains(QChar(0));
}

QString resolveInside(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || folder.contains(QChar(0)) || name.contains(QChar(0)))
        return {};
    if (name.startsWith(kSlash) || name.startsWith(QLatin1Char('~')))
        return {};
    // Only a whole ".." component is refused here, so a name like "a..b" passes this test.
    if (name.split(kSlash).contains(QLatin1String("..")))
        return {};
    // The folder's own links are trusted (it is ours); the links under it are not,
    // so the joined path is resolved and must still lie under the resolved folder.
    const QString resolvedFolder = resolvedAbsolute(folder);
    const QString resolved = resolvedAbsolute(NSString::stringByAppendingPathComponent(folder, name));
    if (!resolvedIsInside(resolvedFolder, resolved))
        return {};
    return resolved;
}

bool isInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // Both sides are resolved, so a path that reaches the folder through a link still counts as
    // inside.
    return resolvedIsInside(resolvedAbsolute(folder), resolvedAbsolute(path));
}

} // namespace QJSafeName
