#pragma once

#include <QString>

#include <memory>

// What the library's actions ask of the rest of the system: the update
// service (installing and checking block updates) and the desktop (revealing a
// bundle in the file manager). Until those are wired in, every call does
// nothing and no install is running. Tests install a recording fake.
class QJLibraryActions
{
public:
    virtual ~QJLibraryActions() = default;

    virtual bool installing() const { return false; }
    virtual void installSlice(const QString &uid) { (void)uid; }
    virtual void installSlices() {}
    virtual void checkSlices(bool force) { (void)force; }
    virtual void revealPath(const QString &path) { (void)path; }

    static std::shared_ptr<QJLibraryActions> shared();
    // nullptr restores the default, which does nothing.
    static void setShared(std::shared_ptr<QJLibraryActions> actions);
};
