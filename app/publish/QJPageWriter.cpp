/*
 * Every file a page writes first passes claim, which records destination and source in m_claims so
 * that a second writer of the same path is reported instead of overwriting it. The bytes then go
 * through a save file or through the framework's exportAsset, and each success is told to the
 * manifest and the report. Each failure is explained with the system's own errno text, found again
 * afterwards where the call that failed gives no reason.
 */
#include "publish/QJPageWriter.h"

#include "publish/QJPageCalls.h"
#include "publish/QJPublishManifest.h"
#include "publish/QJPublishReport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

QJPageWriter::QJPageWriter(const QJPageCalls &calls, const QString &subject, QJPublishReport &report,
                           QJPublishManifest &manifest)
    : m_calls(calls), m_subject(subject), m_report(report), m_manifest(manifest)
{
}

bool QJPageWriter::isInside(const QString &path, const QString &folder)
{
    // The trailing "/" keeps a sibling such as "/res2" from counting as inside "/res"; an empty
    // folder (a canonical path that could not be resolved) holds nothing.
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

void QJPageWriter::problem(const QString &line) const
{
    m_report.problem(QStringLiteral("%1: %2").arg(m_subject, line));
}

bool QJPageWriter::write(const QString &path, const QByteArray &bytes)
{
    return write(path, [&](QIODevice &file) { file.write(bytes); });
}

bool QJPageWriter::write(const QString &path, const Writing &writeTo)
{
    // An empty source marks the claim as a page file, and claim names it that way when it reports
    // a clash.
    if (!claim(path, QString()))
        return false;
    // A save file replaces whatever stands at the path (a link included)
    // instead of writing through it; a failed write fails the commit.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        writeTo(file);
        if (commit(file)) {
            m_manifest.add(path);
            m_report.addWrittenFile(path);
            return true;
        }
    }
    // Qt words a folder in the way in its own terms; the system's are "Is a directory".
    const QString reason = QFileInfo(path).isDir() ? QString::fromLocal8Bit(std::strerror(EISDIR)) : file.errorString();
    problem(QStringLiteral("cannot write %1: %2").arg(path, reason));
    return false;
}

bool QJPageWriter::commit(QSaveFile &file)
{
    // A write the system takes only in part answers no reason; the rest,
    // written again, is refused with one.
    return (file.flush() || file.flush()) && file.commit();
}

bool QJPageWriter::copy(const QString &source, const QString &destination)
{
    return copy(source, destination, Source::Named);
}

bool QJPageWriter::copy(const QString &source, const QString &destination, Source kind)
{
    // A destination claimed earlier by this same source is a repeated listing and counts as done;
    // an empty source never matches here, because page files claim with an empty source and must
    // clash.
    if (m_claims.value(destination) == source && !source.isEmpty())
        return true; // listed twice: copied already
    if (!claim(destination, source))
        return false;
    if (m_calls.exportAsset(source, destination)) {
        m_manifest.add(destination);
        m_report.addWrittenFile(destination);
        return true;
    }
    const QString reason = copyFailure(source, destination);
    problem(kind == Source::Generated ? QStringLiteral("cannot write %1: %2").arg(destination, reason)
                                      : QStringLiteral("cannot copy %1 to %2: %3").arg(source, destination, reason));
    return false;
}

QString QJPageWriter::copyFailure(const QString &source, const QString &destination)
{
    // The framework's copy answers no reason; the system gives it when asked
    // again for what the copy needs.
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return from.errorString();
    const QString folder = QFileInfo(destination).path();
    // The checks run in order and the first that finds a cause names it: a writable folder with 10
    // bytes free for a 20-byte source gives ENOSPC, and when every check passes the general EIO
    // stands.
    int error = EIO;
    if (QFileInfo(destination).isDir())
        error = EISDIR;
    else if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        error = errno;
    else if (QStorageInfo(folder).bytesAvailable() < from.size())
        error = ENOSPC;
    return QString::fromLocal8Bit(std::strerror(error));
}

void QJPageWriter::copyConfined(const QJPublishFile &file, const QString &destinationFolder, const char *what)
{
    // Both paths are resolved through links, so a link inside the resources folder that points
    // outside it is refused; a missing source resolves to an empty path and is reported as
    // missing.
    const QString folder = QFileInfo(file.folder).canonicalFilePath();
    const QFileInfo info(file.source);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        problem(QStringLiteral("%1 %2 is missing").arg(QLatin1String(what), file.source));
        return;
    }
    if (!isInside(real, folder) || !QFileInfo(real).isFile() || info.fileName().isEmpty()) {
        problem(QStringLiteral("%1 %2 refused: it is no file inside its block's resources folder")
                    .arg(QLatin1String(what), file.source));
        return;
    }
    // The destination takes the name the block type gave, not the resolved one, so a linked file
    // keeps its listed name.
    copy(real, QDir(destinationFolder).filePath(info.fileName()));
}

void QJPageWriter::copyTemporaryFiles(const QString &temporaryFolder, const QString &filesFolder)
{
    if (temporaryFolder.isEmpty())
        return;
    const QDir from(temporaryFolder);
    QDirIterator it(temporaryFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // Links are skipped, so a link in the temporary folder cannot bring in a file from
        // elsewhere.
        if (entry.isSymLink())
            continue;
        const QString target = QDir(filesFolder).filePath(from.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            // errno is taken at once, before QFileInfo can change it; a folder already standing at
            // the target is fine, and only a failure that leaves no folder there is reported.
            const int error = ::mkdir(QFile::encodeName(target).constData(), 0777) == 0 ? 0 : errno;
            if (error != 0 && !QFileInfo(target).isDir())
                problem(QStringLiteral("cannot make the folder %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
        } else if (entry.isFile()) {
            copy(entry.filePath(), target, Source::Generated);
        }
    }
}

bool QJPageWriter::claim(const QString &destination, const QString &source)
{
    // The first claim of a destination stays for the writer's lifetime, and any later claim, even
    // by the same source, is refused here; for example a.css from folders a and b both land on
    // files/a.css, and the second is reported as "b/a.css skipped: files/a.css is taken by
    // a/a.css".
    const auto claimed = m_claims.constFind(destination);
    if (claimed == m_claims.cend()) {
        m_claims.insert(destination, source);
        return true;
    }
    problem(QStringLiteral("%1 skipped: %2 is taken by %3")
                .arg(source.isEmpty() ? QStringLiteral("a page file") : source, destination,
                     claimed->isEmpty() ? QStringLiteral("a page file") : *claimed));
    return false;
}
