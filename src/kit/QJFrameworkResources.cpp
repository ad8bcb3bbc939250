#include "kit/QJFrameworkResources.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJStandardPaths.h"

#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

// Guards both tables; taken alone, never while reading a file.
std::mutex resourcesLock;
QHash<QString, QString> &foundPaths()
{
    static QHash<QString, QString> paths;
    return paths;
}
QHash<QString, QVariantList> &foundDefinitions()
{
    static QHash<QString, QVariantList> definitions;
    return definitions;
}

} // namespace

QString QJFrameworkResources::pathForResource(const QString &name, const QString &type, const QString &folder)
{
    const QString file = NSString::stringByAppendingPathExtension(name, type);
    const QString relative = folder.isEmpty() ? file : NSString::stringByAppendingPathComponent(folder, file);
    {
        std::lock_guard lock(resourcesLock);
        const auto found = foundPaths().constFind(relative);
        if (found != foundPaths().constEnd())
            return *found;
    }
    const QString path =
        NSString::stringByAppendingPathComponent(QJStandardPaths::frameworkResourcesFolder(), relative);
    if (!QFileInfo::exists(path))
        return QString();
    std::lock_guard lock(resourcesLock);
    foundPaths().insert(relative, path);
    return path;
}

std::optional<QVariantList> QJFrameworkResources::builtInDefinitions(const QString &name)
{
    {
        std::lock_guard lock(resourcesLock);
        const auto found = foundDefinitions().constFind(name);
        if (found != foundDefinitions().constEnd())
            return *found;
    }
    const QString path = pathForResource(name, QStringLiteral("plist"));
    if (path.isNull())
        return std::nullopt;
    QString error;
    const QVariant root = QJPropertyList::readFile(path, &error);
    const QVariant properties = root.toMap().value(QStringLiteral("properties"));
    if (root.typeId() != QMetaType::QVariantMap || properties.typeId() != QMetaType::QVariantList) {
        QJLog::log("defaultControls", QStringLiteral("malformed definitions in %1 %2").arg(path, error));
        return std::nullopt;
    }
    std::lock_guard lock(resourcesLock);
    foundDefinitions().insert(name, properties.toList());
    return properties.toList();
}

void QJFrameworkResources::forgetResources()
{
    std::lock_guard lock(resourcesLock);
    foundPaths().clear();
    foundDefinitions().clear();
}
