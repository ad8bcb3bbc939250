#pragma once

#include <QByteArray>
#include <QString>

// Every file-system change the document writer makes goes through one of these
// steps, so that a test can make any single step fail (say with ENOSPC) or end
// the process abruptly at it, and then check what is left on disk.
//
// The default implementation makes the real system calls. Each step first
// calls beginStep() with its kind and path: a subclass that only needs to count,
// fail or stop steps overrides that one call. A failing step answers false (or
// -1 for a descriptor) with errno set.
class QJFileSteps
{
public:
    enum class Step { MakeFolder, CreateFile, Write, Sync, Close, OpenFolder, Exchange, Rename, RemoveFile, RemoveFolder };

    virtual ~QJFileSteps() = default;

    // mkdir with mode 0755; fails when anything exists at the path.
    virtual bool makeFolder(const QString &path);
    // A new regular file (mode 0644) opened for writing; never an existing one,
    // never through a symbolic link.
    virtual int createFile(const QString &path);
    // Writes all the bytes, resuming after short writes and interruptions.
    virtual bool write(int fd, const QByteArray &bytes, const QString &path);
    // fsync of a file or folder descriptor.
    virtual bool sync(int fd, const QString &path);
    virtual bool close(int fd, const QString &path);
    // A folder opened for fsync; never through a symbolic link.
    virtual int openFolder(const QString &path);
    // Swaps two entries of one folder atomically (renameat2 RENAME_EXCHANGE).
    // Fails with EINVAL, ENOSYS or EOPNOTSUPP where the file system cannot.
    virtual bool exchange(const QString &first, const QString &second);
    // rename(2): replaces an empty folder or a file at the target.
    virtual bool rename(const QString &from, const QString &to);
    // unlink(2): a file or a symbolic link, never what it points at.
    virtual bool removeFile(const QString &path);
    // rmdir(2) of an empty folder.
    virtual bool removeFolder(const QString &path);

    static QString stepName(Step step);

protected:
    // Called before each step; answering false (with errno set) fails the step
    // without touching the disk.
    virtual bool beginStep(Step step, const QString &path);
};
