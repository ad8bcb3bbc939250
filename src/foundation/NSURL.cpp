#include "NSURL.h"

#include "NSString.h"

#include <QDir>

namespace NSURL {

QUrl fileURLWithPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

QUrl relativeURLWithName(const QString &name)
{
    // Every character but the unreserved ones and "/" is encoded, ":" included:
    // a decoded colon in the first segment would read as a scheme.
    QUrl url;
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArrayLiteral("/"))), QUrl::StrictMode);
    return url;
}

QString lastPathComponent(const QUrl &url)
{
    return NSString::lastPathComponent(url.path());
}

} // namespace NSURL
