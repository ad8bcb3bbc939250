#pragma once

#include "document/QJContainerDescription.h"
#include "document/QJFileSteps.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// Writes a site document folder so that a crash at any moment leaves either
// the old or the new document, whole:
//   1. takes an advisory lock (flock) on ".<name>.lock" beside the document and
//      removes what earlier, interrupted saves left beside it; the lock file
//      is removed again when the save ends, whatever its outcome;
//   2-3. writes the whole new copy into the hidden sibling ".<name>.saving-<id>",
//      the index ("document.plist") last, and fsyncs every file, every folder
//      and the parent;
//   4. swaps the copies with renameat2(RENAME_EXCHANGE); where the file system
//      cannot, renames the old copy aside to ".<name>.old-<id>" and the new one
//      in;
//   5. removes the old copy, its index first, so that an interrupted removal
//      never leaves a sibling that looks whole.
// Every change to the disk goes through the file steps (QJFileSteps).
//
// A document folder that is missing while a whole sibling (one with an index)
// exists is put back from it by restore(), under the same lock; a new copy is
// preferred to an old one. Only a save or a restore takes the lock.
class QJDocumentWriter
{
public:
    // The new document's content: the index bytes and the container folders,
    // each by its path relative to the document ("pages/1").
    struct Contents
    {
        QByteArray index;
        std::vector<std::pair<QString, QJContainerDescription>> containers;
    };

    explicit QJDocumentWriter(const QString &documentPath);
    ~QJDocumentWriter();
    QJDocumentWriter(const QJDocumentWriter &) = delete;
    QJDocumentWriter &operator=(const QJDocumentWriter &) = delete;

    void setFileSteps(std::shared_ptr<QJFileSteps> steps) { m_steps = std::move(steps); }
    std::shared_ptr<QJFileSteps> fileSteps() const { return m_steps; }

    // Writes and swaps in the new document. False with errorString() set when a
    // step failed; the document on disk is then the old one.
    bool save(const Contents &contents);
    // Under the lock: when the document folder is missing, renames a whole
    // sibling into its place. False (errorString() set) when it cannot; true
    // when the document is there afterwards.
    bool restore();

    QString errorString() const { return m_error; }

    static QString indexFileName() { return QStringLiteral("document.plist"); }
    static QString fillingFileName() { return QStringLiteral("filling.plist"); }
    // The lock file beside a document.
    static QString lockPath(const QString &documentPath);

private:
    bool lock();
    void unlock();
    bool restoreLocked();
    // The siblings that hold a whole copy (one with its index), newest first.
    QStringList wholeSiblings() const;
    void removeLeftovers();
    bool writeContainer(const QString &folder, const QJContainerDescription &container, int depth);
    bool writeFile(const QString &path, const QByteArray &bytes);
    bool copyFile(const QString &source, const QString &path);
    bool syncFolder(const QString &path);
    bool swapIn(const QString &newCopy);
    // Removes a folder tree without following links; the index goes first.
    bool removeTree(const QString &path);
    QStringList siblings(const QString &kind) const;
    bool fail(const QString &what, const QString &path);
    QString shownPath(const QString &path) const;

    QString m_path;
    QString m_parent;
    QString m_name;
    std::shared_ptr<QJFileSteps> m_steps;
    int m_lockFd = -1;
    QString m_error;
};
