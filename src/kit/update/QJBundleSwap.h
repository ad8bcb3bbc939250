#pragma once

#include <QString>

// Replaces a bundle folder by a staged one without ever leaving neither.
// Staging folders are ".<name>.staging-XXXXXX" beside the bundle. The swap
// exchanges the two folders in one rename where the filesystem allows it;
// elsewhere it moves the old bundle to ".<name>.previous-XXXXXX", moves the
// new one in and moves the old one back on failure. The old copy is deleted
// only after success. recover() puts a bundle back after an interrupted swap
// and removes what an interrupted update left.
class QJBundleSwap
{
public:
    // A new staging folder beside the bundle; null with *error set.
    static QString makeStagingFolder(const QString &bundlePath, QString *error);
    // Moves `staged` to `bundlePath`; the old bundle is removed afterwards, the
    // staging folder too. False with *error set, the old bundle in place.
    static bool swap(const QString &staged, const QString &bundlePath, bool exchange, QString *error);
    static void recover(const QString &bundlePath);
    // Whether the bundle's folder can take the staging folder and the swap.
    static bool canReplace(const QString &bundlePath);
};
