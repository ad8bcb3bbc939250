#pragma once

#include "kit/QJBundleFile.h"

#include <QString>

#include <memory>

// A block bundle folder opened at a path: its resources are plain files under
// "Contents/Resources" (no language sub-folders). Every resource name is outside
// text: it is taken only as plain components below the resources folder, and
// nothing on the way from the bundle folder to the file may be a link, so no
// name reaches a file outside the bundle. Files open through QJBundleFile.
class QJBundle
{
public:
    // None unless the path is an existing directory.
    static std::shared_ptr<QJBundle> bundleWithPath(const QString &path);

    const QString &bundlePath() const { return m_path; }
    // "<bundle>/Contents/Resources".
    QString resourcePath() const;
    // "<bundle>/Contents/Info.plist" of the bundle at a path, opened for reading.
    static QJBundleFile::Opened openInfoPlist(const QString &bundlePath);

    // The path of "<folder>/<base>.<extension>" inside the resources folder
    // (under the bundle's real path) when that file exists; null otherwise. A
    // refused name logs one line.
    QString pathForResource(const QString &base, const QString &extension, const QString &folder = QString()) const;

    // The path of a resource name, whether or not the file exists; null (with
    // one log line) for a refused name.
    QString safeResourcePath(const QString &name) const;

    // A resource file opened for reading. A name refused before any file is
    // looked at logs its line here and answers Refused with no problem text;
    // every other refusal is left to the caller, in `problem`.
    QJBundleFile::Opened openResource(const QString &name, QJBundleFile::Use use) const;

    // The resource name of a path that safeResourcePath or pathForResource
    // answered; null for a path outside the resources folder.
    QString resourceNameOfPath(const QString &path) const;

private:
    QJBundle(const QString &path, const QString &realPath) : m_path(path), m_realPath(realPath) {}
    // The name as a path relative to the bundle folder; null (one log line)
    // when it is refused as written.
    QString relativeResourcePath(const QString &name) const;
    QString realResourcePath() const;

    QString m_path;
    QString m_realPath;
};
