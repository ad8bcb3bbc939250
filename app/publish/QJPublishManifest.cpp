/*
 * Keeps a record in the output folder of the files publishing wrote, with each file's size and
 * modification time, so that the next run can remove the files it no longer writes. readPrevious
 * loads the last record, add collects this run's paths as they are written, and finish removes
 * stale files and then saves the new record. Removal happens only for paths loaded by readPrevious
 * before finish, and limitRemovalTo narrows which stale files may go.
 */
#include "publish/QJPublishManifest.h"

#include "publish/QJPageWriter.h"
#include "publish/QJPublishReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int formatVersion = 1;

// A listed path as read back: relative, "/"-separated, with no empty, "." or
// ".." part, so that it names a file inside the output folder only.
bool isInsidePath(const QString &path)
{
    // Backslashes and NUL are refused too, so an edited record cannot point outside the folder:
    // "a/../b" fails on its ".." part, while "files/x.css" passes.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QChar(0)))
        return false;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString QJPublishManifest::fileName()
{
    return QStringLiteral(".cairns-published.json");
}

QJPublishManifest::QJPublishManifest(const QString &outputFolder) : m_folder(QDir(outputFolder).absolutePath()) {}

QJPublishManifest::Entry QJPublishManifest::entryOf(const QString &path)
{
    const QFileInfo info(path);
    // An empty entry marks a path that is gone, a folder or a link; removeStale and finish
    // recognise it by its negative size.
    if (!info.isFile() || info.isSymLink())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void QJPublishManifest::readPrevious(QJPublishReport &report)
{
    const QString path = QDir(m_folder).filePath(fileName());
    QFile file(path);
    if (!file.exists())
        return;
    // A file that cannot be opened or parsed gives an empty object, whose format reads as 0, so it
    // is reported like a wrong format; a missing record is no problem, as a first run has none.
    const QJsonDocument document = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("format")).toInt() != formatVersion || !object.value(QStringLiteral("files")).isObject()) {
        report.problem(QStringLiteral("the list of files the last publish wrote, %1, cannot be read; no earlier file is "
                                      "removed")
                           .arg(path));
        return;
    }
    const QJsonObject files = object.value(QStringLiteral("files")).toObject();
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        // Paths that could name something outside the folder are dropped without a report; a
        // missing size or time reads as -1, which never matches a real file, so such an entry is
        // never removed.
        if (isInsidePath(it.key()))
            m_previous.insert(it.key(), {entry.value(QStringLiteral("size")).toInteger(-1),
                                         entry.value(QStringLiteral("modified")).toInteger(-1)});
    }
}

void QJPublishManifest::add(const QString &path)
{
    // A path outside the output folder gives a relative path starting with "..", which
    // isInsidePath rejects, so only files inside are recorded.
    const QString relative = QDir(m_folder).relativeFilePath(path);
    if (isInsidePath(relative))
        m_written.insert(relative);
}

void QJPublishManifest::limitRemovalTo(const QStringList &paths)
{
    m_removable = paths;
}

bool QJPublishManifest::isRemovable(const QString &path) const
{
    // Without a limitRemovalTo call every stale file may go; an empty list lets none go.
    if (!m_removable)
        return true;
    return std::any_of(m_removable->cbegin(), m_removable->cend(), [&](const QString &scope) {
        // A scope ending in "/" is a folder prefix: "about/files/" allows "about/files/x.css",
        // while "about/index.html" must match exactly.
        return scope.endsWith(QLatin1Char('/')) ? path.startsWith(scope) : path == scope;
    });
}

QMap<QString, QJPublishManifest::Entry> QJPublishManifest::removeStale(QJPublishReport &report) const
{
    QMap<QString, Entry> kept;
    const QDir out(m_folder);
    for (auto it = m_previous.constBegin(); it != m_previous.constEnd(); ++it) {
        if (m_written.contains(it.key()))
            continue;
        const QString path = out.filePath(it.key());
        const Entry now = entryOf(path);
        // A file skipped here is also left out of the new record: a file the user edited since the
        // last run keeps its new time, stays on disk and is forgotten.
        if (now.size < 0 || now.size != it->size || now.modified != it->modified)
            continue; // gone, or no longer as this program wrote it
        if (!isRemovable(it.key())) {
            // Stale but outside the allowed scope, it stays in the record with its current size
            // and time, so a later run can still remove it.
            kept.insert(it.key(), now);
            continue;
        }
        QFile file(path);
        if (!file.remove()) {
            report.problem(QStringLiteral("cannot remove %1, which the last publish wrote: %2").arg(path, file.errorString()));
            kept.insert(it.key(), now);
            continue;
        }
        // The folders the file leaves empty, up to the output folder.
        for (QString folder = QFileInfo(path).path(); folder.startsWith(m_folder + QLatin1Char('/'));
             folder = QFileInfo(folder).path()) {
            if (!QDir().rmdir(folder))
                break;
        }
    }
    return kept;
}

void QJPublishManifest::finish(QJPublishReport &report) const
{
    // Stale files go before the record is written, so the record lists only what was kept and what
    // this run wrote.
    QMap<QString, Entry> entries = removeStale(report);
    for (const QString &relative : m_written) {
        const Entry entry = entryOf(QDir(m_folder).filePath(relative));
        // A written file that has since gone or been replaced by a folder is left out.
        if (entry.size >= 0)
            entries.insert(relative, entry);
    }
    QJsonObject files;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        files.insert(it.key(), QJsonObject{{QStringLiteral("size"), it->size}, {QStringLiteral("modified"), it->modified}});
    const QString path = QDir(m_folder).filePath(fileName());
    QSaveFile file(path);
    const QJsonObject manifest{{QStringLiteral("format"), formatVersion}, {QStringLiteral("files"), files}};
    // A save file leaves the previous record in place when this write or its commit fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented)) < 0
        || !QJPageWriter::commit(file))
        report.problem(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}
