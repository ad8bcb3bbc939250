/*
 * Resolves resource names of a block bundle to paths or to open files under Contents/Resources.
 * Each lookup first passes the name through relativeResourcePath, which refuses a name that is
 * absolute, starts with "~", contains ".." or a NUL, or names nothing. QJBundleFile then walks the
 * folders without following links. The paths answered are built on the canonical path taken when
 * the bundle was opened, and resourceNameOfPath turns such a path back into a name.
 */
#include "kit/QJBundle.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJProblem.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString kResources = QStringLiteral("Contents/Resources");

} // namespace

std::shared_ptr<QJBundle> QJBundle::bundleWithPath(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return nullptr;
    // The constructor is private so that only an existing directory opens.
    struct Opened : QJBundle {
        Opened(const QString &path, const QString &realPath) : QJBundle(path, realPath) {}
    };
    // canonicalFilePath resolves links in the bundle's own path once, and the paths answered later
    // are built on that result.
    return std::make_shared<Opened>(path, info.canonicalFilePath());
}

QJBundleFile::Opened QJBundle::openInfoPlist(const QString &bundlePath)
{
    return QJBundleFile::open(bundlePath, QStringLiteral("Contents/Info.plist"), QJBundleFile::Use::Definition);
}

QString QJBundle::resourcePath() const
{
    return NSString::stringByAppendingPathComponent(m_path, kResources);
}

QString QJBundle::realResourcePath() const
{
    return NSString::stringByAppendingPathComponent(m_realPath, kResources);
}

QString QJBundle::relativeResourcePath(const QString &name) const
{
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For example, "./img//a.png" splits to ".", "img" and "a.png" and is joined as
    // "Contents/Resources/img/a.png".
    parts.removeAll(QStringLiteral("."));
    // A name made only of "." and "/" names the resources folder itself, which
    // is no resource; "~" would be a home folder to the platform's path rules.
    const bool refused = parts.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('~'))
                         || parts.contains(QStringLiteral("..")) || name.contains(QChar(0));
    if (refused) {
        QJProblem problem;
        problem.kind = QJProblem::Kind::RefusedFile;
        problem.file = name;
        problem.bundle = m_path;
        problem.text = QStringLiteral("refused resource name \"%1\" in %2").arg(name, m_path);
        QJProblem::report("QJBundle", problem);
        return QString();
    }
    return kResources + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString QJBundle::safeResourcePath(const QString &name) const
{
    const QString relative = relativeResourcePath(name);
    if (relative.isNull())
        return QString();
    QString problem;
    // Only Refused stops here, and a missing file still gets a path.
    if (QJBundleFile::find(m_path, relative, &problem) == QJBundleFile::Status::Refused) {
        QJLog::log("QJBundle", problem);
        return QString();
    }
    return NSString::stringByAppendingPathComponent(m_realPath, relative);
}

QString QJBundle::pathForResource(const QString &base, const QString &extension, const QString &folder) const
{
    const QString file = NSString::stringByAppendingPathExtension(base, extension);
    const QString name = folder.isEmpty() ? file : NSString::stringByAppendingPathComponent(folder, file);
    const QString relative = relativeResourcePath(name);
    if (relative.isNull())
        return QString();
    QString problem;
    // Unlike safeResourcePath, a missing file also answers null here, without a log line.
    switch (QJBundleFile::find(m_path, relative, &problem)) {
    case QJBundleFile::Status::Found:
        return NSString::stringByAppendingPathComponent(m_realPath, relative);
    case QJBundleFile::Status::Refused:
        QJLog::log("QJBundle", problem);
        break;
    case QJBundleFile::Status::Missing:
        break;
    }
    return QString();
}

QJBundleFile::Opened QJBundle::openResource(const QString &name, QJBundleFile::Use use) const
{
    const QString relative = relativeResourcePath(name);
    if (relative.isNull()) {
        // Only the status is set here, because relativeResourcePath has already logged the line.
        QJBundleFile::Opened refused;
        refused.status = QJBundleFile::Status::Refused;
        return refused;
    }
    return QJBundleFile::open(m_path, relative, use);
}

QString QJBundle::resourceNameOfPath(const QString &path) const
{
    // The trailing slash stops a sibling such as ".../ResourcesOld/x" from matching. It also makes
    // the resources folder itself answer null.
    const QString prefix = realResourcePath() + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : QString();
}
