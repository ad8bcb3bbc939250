#include "publish/QJOutputFolders.h"

#include "publish/QJPublishReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why files cannot be written into the folder, or made inside it once made:
// none when they can. A missing folder is asked of the nearest folder above
// it that exists, which must let a folder be made inside it.
std::optional<int> obstacle(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info = {};
    if (::stat(path.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return ENOTDIR;
        if (::access(path.constData(), W_OK | X_OK) != 0)
            return errno;
        return std::nullopt;
    }
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder)
        return ENOENT;
    return obstacle(parent);
}

} // namespace

void QJOutputFolders::add(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (!m_folders.contains(clean))
        m_folders << clean;
}

bool QJOutputFolders::make(QJPublishReport &report) const
{
    for (const QString &folder : m_folders) {
        if (const auto error = obstacle(folder)) {
            const QString line = QFileInfo(folder).isDir() ? QStringLiteral("cannot write into the folder %1: %2")
                                                           : QStringLiteral("cannot make the folder %1: %2");
            report.refuse(line.arg(folder, reason(*error)));
            return false;
        }
    }
    // Each missing folder from the top down; what this call made is taken
    // back, deepest first, when a later one fails.
    QStringList made;
    for (const QString &folder : m_folders) {
        QStringList missing;
        for (QString path = folder; !QFileInfo::exists(path) && QFileInfo(path).path() != path;
             path = QFileInfo(path).path())
            missing.prepend(path);
        for (const QString &path : missing) {
            if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
                made << path;
                continue;
            }
            if (errno == EEXIST && QFileInfo(path).isDir())
                continue;
            report.refuse(QStringLiteral("cannot make the folder %1: %2").arg(path, reason(errno)));
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::rmdir(QFile::encodeName(*it).constData());
            return false;
        }
    }
    return true;
}
