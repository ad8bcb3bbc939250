#pragma once

#include "kit/QJSlice.h"

#include <QString>

#include <memory>

// The block type of the bundle at the path, read afresh: the kit keeps the
// types it has read, and a test writes a new bundle at a path another test
// may have used.
inline std::shared_ptr<QJSlice> sliceFor(const QString &path)
{
    QJSlice::reload();
    return QJSlice::sliceWithPath(path);
}
