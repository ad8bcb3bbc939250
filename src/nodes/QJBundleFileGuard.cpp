#include "QJBundleFileGuard.h"

#include "foundation/QJLog.h"
#include "kit/QJBundleFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The path relative to the bundle folder: a relative path as it is, an
// absolute one when it lies below the folder as written or as resolved; null
// otherwise.
QString relativeToBundle(const QString &bundleFolder, const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return path;
    const QString cleaned = QDir::cleanPath(path);
    for (const QString &folder : {QDir::cleanPath(bundleFolder), QFileInfo(bundleFolder).canonicalFilePath()}) {
        if (!folder.isEmpty() && cleaned.startsWith(folder + QLatin1Char('/')))
            return cleaned.mid(folder.size() + 1);
    }
    return QString();
}

} // namespace

QString QJBundleFileGuard::pathInside(const QString &bundleFolder, const QString &text, const char *operation)
{
    QString path = text;
    if (text.startsWith(QLatin1String("file:")))
        path = QUrl(text).toLocalFile();
    QString resolved;
    if (!bundleFolder.isEmpty() && !path.isEmpty()) {
        // Reached the way the bundle's own files are: no link on the way, no
        // name leading up, and nothing but a regular file when it exists.
        const QString relative = relativeToBundle(bundleFolder, path);
        if (!relative.isNull() && QJBundleFile::find(bundleFolder, relative) != QJBundleFile::Status::Refused) {
            const QString real = QFileInfo(bundleFolder).canonicalFilePath();
            resolved = (real.isEmpty() ? QDir::cleanPath(bundleFolder) : real) + QLatin1Char('/') + QDir::cleanPath(relative);
        }
    }
    if (resolved.isNull())
        QJLog::log(operation, QStringLiteral("'%1' is not a file of the block's bundle; it is dropped").arg(text));
    return resolved;
}

QVariant QJBundleFileGuard::valueInside(const QString &bundleFolder, const QVariant &value, const char *operation)
{
    QString text;
    if (value.metaType() == QMetaType::fromType<QUrl>())
        text = value.toUrl().toString();
    else if (value.metaType() == QMetaType::fromType<QString>())
        text = value.toString();
    else
        return value;
    const QString path = pathInside(bundleFolder, text, operation);
    return path.isNull() ? QVariant() : QVariant(path);
}
