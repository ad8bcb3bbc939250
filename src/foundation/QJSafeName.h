#pragma once

#include <QString>

// Guards for outside text (bundle entries, document names, archive values) that
// is joined onto a folder. Every such join goes through one of these.
namespace QJSafeName {

// True for a single plain file-name component: not empty, not "." or "..", and
// holding no "/" and no NUL.
bool isPlainFileName(const QString &name);

// The absolute, symlink-resolved path of the relative name `name` under `folder`,
// or a null QString when the name is absolute, starts with "~", has a ".."
// component, or resolves (through symbolic links) to a place outside `folder`.
// The target need not exist; existing components are resolved.
QString resolveInside(const QString &folder, const QString &name);

// True when `path` (resolved) lies inside `folder` (resolved), or is it.
bool isInside(const QString &folder, const QString &path);

} // namespace QJSafeName
