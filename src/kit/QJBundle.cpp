#include "kit/QJBundle.h"

#include "foundation/NSString.h"
#include "foundation/QJProblem.h"
#include "foundation/QJSafeName.h"

#include <QFileInfo>

std::shared_ptr<QJBundle> QJBundle::bundleWithPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return nullptr;
    // The constructor is private so that only an existing directory opens.
    struct Opened : QJBundle {
        explicit Opened(const QString &path) : QJBundle(path) {}
    };
    return std::make_shared<Opened>(path);
}

QString QJBundle::infoPlistPathForBundle(const QString &bundlePath)
{
    return NSString::stringByAppendingPathComponent(bundlePath, QStringLiteral("Contents/Info.plist"));
}

QString QJBundle::resourcePath() const
{
    return NSString::stringByAppendingPathComponent(m_path, QStringLiteral("Contents/Resources"));
}

QString QJBundle::infoPlistPath() const
{
    return infoPlistPathForBundle(m_path);
}

QString QJBundle::safeResourcePath(const QString &name) const
{
    // A name made only of "." and "/" names the resources folder itself, which
    // is no resource.
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    const QString resolved = parts.isEmpty() ? QString() : QJSafeName::resolveInside(resourcePath(), name);
    if (resolved.isNull()) {
        QJProblem problem;
        problem.kind = QJProblem::Kind::RefusedFile;
        problem.file = name;
        problem.bundle = m_path;
        problem.text = QStringLiteral("refused resource name \"%1\" in %2").arg(name, m_path);
        QJProblem::report("QJBundle", problem);
    }
    return resolved;
}

QString QJBundle::pathForResource(const QString &base, const QString &extension, const QString &folder) const
{
    const QString file = NSString::stringByAppendingPathExtension(base, extension);
    const QString name = folder.isEmpty() ? file : NSString::stringByAppendingPathComponent(folder, file);
    const QString resolved = safeResourcePath(name);
    if (resolved.isNull() || !QFileInfo::exists(resolved))
        return QString();
    return resolved;
}
