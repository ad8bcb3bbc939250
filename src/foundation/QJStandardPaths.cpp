#include "QJStandardPaths.h"

#include "NSString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG rules
// ignore relative ones), else the default under the home folder.
QString xdgFolder(const char *variable, const QString &defaultUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(QLatin1Char('/')))
        return NSString::stringByStandardizingPath(value);
    return NSString::stringByAppendingPathComponent(QDir::homePath(), defaultUnderHome);
}

// The file this code was loaded from: the framework library, or the program
// itself when a test links the layers statically.
QString loadedImagePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&QJStandardPaths::frameworkResourcesFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

} // namespace

namespace QJStandardPaths {

QString hostSupportFolder()
{
    return NSString::stringByAppendingPathComponent(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")),
                                                    QStringLiteral("cairns"));
}

QString userCachesFolder()
{
    return xdgFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
}

QString frameworkFolder()
{
    const QString image = loadedImagePath();
    return image.isEmpty() ? QString() : QFileInfo(image).absolutePath();
}

QString frameworkResourcesFolder()
{
    const QString override = qEnvironmentVariable("CAIRNS_RESOURCES");
    if (!override.isEmpty())
        return NSString::stringByStandardizingPath(QDir::current().absoluteFilePath(override));
    const QString image = loadedImagePath();
    if (image.isEmpty())
        return {};
    return NSString::stringByAppendingPathComponent(NSString::stringByDeletingLastPathComponent(image),
                                                    QStringLiteral("QJCairnsKit.resources"));
}

} // namespace QJStandardPaths
