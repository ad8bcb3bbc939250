#include "nodes/QJSitePictureGuard.h"

#include "nodes/image/QJImageDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool isRegularFile(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

QString QJSitePictureGuard::pathInside(const QString &siteFolder, const QString &text, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (text.isEmpty())
        return refuse(QStringLiteral("the path is empty"));
    if (QDir::isAbsolutePath(text) || text.startsWith(QLatin1String("file:")) || text.contains(QLatin1String("://")))
        return refuse(QStringLiteral("it is no path relative to the site folder"));
    if (text.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return refuse(QStringLiteral("it leads out of the site folder"));
    if (siteFolder.isEmpty())
        return refuse(QStringLiteral("no site folder is known to find it in"));
    const QString site = QFileInfo(siteFolder).canonicalFilePath();
    if (site.isEmpty())
        return refuse(QStringLiteral("the site folder %1 cannot be read").arg(siteFolder));
    const QFileInfo named(QDir(site).filePath(QDir::cleanPath(text)));
    // A link that points nowhere has no real path either.
    const QString real = named.canonicalFilePath();
    if (real.isEmpty())
        return refuse(QStringLiteral("there is no such file in the site folder"));
    if (!isInside(real, site))
        return refuse(QStringLiteral("it leads out of the site folder through a link"));
    // Checked before any read: a FIFO would block the reader.
    if (!isRegularFile(real))
        return refuse(QStringLiteral("it is no regular file"));
    // Decoded here, as small as the decoder can (a JPEG at an eighth), so that a
    // picture that does not decode is refused in the page file's terms, for
    // every command that reads the page file alike, and never reaches a store.
    QString undecodable;
    if (!QJImageDecoder::forFile(real).decode(QSizeF(1, 1), &undecodable))
        return refuse(undecodable);
    return real;
}
