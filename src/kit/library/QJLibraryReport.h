#pragma once

#include <QString>

#include <memory>

class LibController;
class QJSlice;

// Plain-text reports of the block library for people reading them on a
// terminal. "(none)" marks an absent value.
class QJLibraryReport
{
public:
    // The list's groups in order, a heading each, then one line per item: uid,
    // title in quotes, version and build, flags; with `withPaths` the bundle
    // path too. With `withHidden`, the listed items no group shows follow
    // under "(hidden)".
    static QString listReport(LibController &list, bool withHidden, bool withPaths);
    // What a block report shows, then where the library found the block and
    // what its updates rely on.
    static QString showReport(const std::shared_ptr<QJSlice> &slice);
    // The library folder the bundle was found in (the framework's, the user
    // library or an added one); null for a bundle named by its path elsewhere.
    static QString sourceOf(const QString &bundlePath);
};
