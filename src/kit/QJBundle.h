#pragma once

#include <QString>

#include <memory>

// A block bundle folder opened at a path: its resources are plain files under
// "Contents/Resources" (no language sub-folders). Every resource name is outside
// text and goes through the one safe-name resolver, so no name reaches a file
// outside the resources folder.
class QJBundle
{
public:
    // None unless the path is an existing directory.
    static std::shared_ptr<QJBundle> bundleWithPath(const QString &path);

    const QString &bundlePath() const { return m_path; }
    // "<bundle>/Contents/Resources".
    QString resourcePath() const;
    // "<bundle>/Contents/Info.plist".
    QString infoPlistPath() const;
    static QString infoPlistPathForBundle(const QString &bundlePath);

    // The resolved path of "<folder>/<base>.<extension>" inside the resources
    // folder when that file exists; null otherwise. A refused name logs one line.
    QString pathForResource(const QString &base, const QString &extension, const QString &folder = QString()) const;

    // The resolved path of a resource name, whether or not the file exists; null
    // (with one log line) for a refused name.
    QString safeResourcePath(const QString &name) const;

private:
    explicit QJBundle(const QString &path) : m_path(path) {}
    QString m_path;
};
