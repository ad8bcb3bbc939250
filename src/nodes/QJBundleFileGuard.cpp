#include "QJBundleFileGuard.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJSafeName.h"

#include <QDir>
#include <QUrl>

QString QJBundleFileGuard::pathInside(const QString &bundleFolder, const QString &text, const char *operation)
{
    QString path = text;
    if (text.startsWith(QLatin1String("file:")))
        path = QUrl(text).toLocalFile();
    QString resolved;
    if (!bundleFolder.isEmpty() && !path.isEmpty()) {
        if (QDir::isAbsolutePath(path))
            resolved = QJSafeName::isInside(bundleFolder, path) ? NSString::stringByResolvingSymlinksInPath(path)
                                                                 : QString();
        else
            resolved = QJSafeName::resolveInside(bundleFolder, path);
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
