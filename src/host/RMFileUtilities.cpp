/*
 * Makes temporary folders and files with the C library's mkdtemp and mkstemps. Each fills in the
 * six X characters in place inside a byte copy of the path, and that filled-in copy is decoded
 * back into the answer.
 */
#include "host/RMFileUtilities.h"

#include "foundation/QJLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

const QLatin1String templateMarker("XXXXXX");

bool holdsPathSeparatorOrNul(const QString &text)
{
    return text.contains(u'/') || text.contains(QChar(u'\0'));
}

QString errnoText()
{
    return qt_error_string(errno);
}

} // namespace

namespace RMFileUtilities {

QString temporaryDirectoryWithTemplate(const QString &pathTemplate)
{
    // A NUL would cut the encoded C path short, so it is refused along with any template lacking
    // the marker.
    if (!pathTemplate.endsWith(templateMarker) || pathTemplate.contains(QChar(u'\0'))) {
        QJLog::log("temporaryDirectoryWithTemplate", QStringLiteral("bad template: %1").arg(pathTemplate));
        return {};
    }
    // filePath keeps an absolute template as it is.
    const QString path = QDir(QDir::tempPath()).filePath(pathTemplate);
    QByteArray bytes = QFile::encodeName(path);
    if (::mkdtemp(bytes.data()) == nullptr) {
        QJLog::log("temporaryDirectoryWithTemplate", QStringLiteral("%1: %2").arg(path, errnoText()));
        return {};
    }
    return QFile::decodeName(bytes);
}

QString temporaryFilenameWithPrefix(const QString &prefix, const QString &extension)
{
    // A "/" would place the file in some other folder than the temporary one.
    if (holdsPathSeparatorOrNul(prefix) || holdsPathSeparatorOrNul(extension)) {
        QJLog::log("temporaryFilenameWithPrefix",
                   QStringLiteral("refused prefix \"%1\" or extension \"%2\"").arg(prefix, extension));
        return {};
    }
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    const QString name = prefix + templateMarker + suffix;
    QByteArray bytes = QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
    // The suffix length is counted in encoded bytes, as mkstemps counts it: prefix "img" with
    // extension "png" gives "imgXXXXXX.png" and a suffix of 4.
    const int fd = ::mkstemps(bytes.data(), int(QFile::encodeName(suffix).size()));
    if (fd < 0) {
        QJLog::log("temporaryFilenameWithPrefix", QStringLiteral("%1: %2").arg(name, errnoText()));
        return {};
    }
    ::close(fd);
    return QFile::decodeName(bytes);
}

} // namespace RMFileUtilities
