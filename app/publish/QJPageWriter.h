#pragma once

#include "framework/QJPublishOutput.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <functional>

class QJPageCalls;
class QJPublishManifest;
class QJPublishReport;
class QSaveFile;

// Writes and copies the files of one page (or of a block type's site files),
// reporting each failure with the system's reason under the name of what it
// writes ("page '1'"), and telling the manifest every file it wrote.
//
// Files are named by their last name component, so two sources may meet at
// one destination: the first keeps it (the page's own files come first), and
// the second is reported.
class QJPageWriter
{
public:
    using Writing = std::function<void(QIODevice &)>;

    QJPageWriter(const QJPageCalls &calls, const QString &subject, QJPublishReport &report, QJPublishManifest &manifest);

    void problem(const QString &line) const;

    bool write(const QString &path, const QByteArray &bytes);
    bool write(const QString &path, const Writing &writeTo);
    bool copy(const QString &source, const QString &destination);
    // Copies a file a block type names into the folder under its last name
    // component, when its real path lies inside the block type's resources
    // folder; anything else is reported and skipped.
    void copyConfined(const QJPublishFile &file, const QString &destinationFolder, const char *what);
    // The page's generated files (images) from its temporary folder; links are
    // skipped, sub-folders kept.
    void copyTemporaryFiles(const QString &temporaryFolder, const QString &filesFolder);

    static bool isInside(const QString &path, const QString &folder);
    // Commits the file once every byte written to it has reached the system:
    // Qt 6.4's QSaveFile::commit() does not check the flush of its own buffer,
    // and would commit a file empty whose bytes a full disk refused. False
    // leaves it uncommitted, with the system's reason in its errorString().
    static bool commit(QSaveFile &file);

private:
    // A generated file's source lies in the run's temporary folder, a name the
    // user never gave: its failure names only the file it was to make.
    enum class Source { Named, Generated };
    bool copy(const QString &source, const QString &destination, Source kind);
    static QString copyFailure(const QString &source, const QString &destination);
    bool claim(const QString &destination, const QString &source);

    const QJPageCalls &m_calls;
    QString m_subject;
    QJPublishReport &m_report;
    QJPublishManifest &m_manifest;
    QHash<QString, QString> m_claims;
};
