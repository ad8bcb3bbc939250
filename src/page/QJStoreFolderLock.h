#pragma once

#include <QString>

// Tells the store folders of running programs from those of runs that ended
// without removing them (killed, crashed), so that a later run removes only
// the second kind. Each store folder holds a lock file; every lock file of one
// run is a link to the same file, which the run keeps locked (flock) while it
// lives, so a run holds one descriptor however many folders it makes, and the
// system drops the lock however the run ends.
class QJStoreFolderLock
{
public:
    // The lock file's name inside a store folder; no stored file may take it.
    static const QString &fileName();

    // Puts this run's lock file into a new store folder. False when it cannot:
    // the folder is then unprotected, and the caller must not use it.
    static bool claim(const QString &folder);

    // Removes each folder of the cache folder whose lock file no running
    // program holds, and each folder without one that has not changed for a
    // minute (left by a run killed before it locked its folder, or by a build
    // without the locks); a folder made in the last minute may still be about
    // to get its lock file. Links are left alone.
    static void removeAbandoned(const QString &cacheFolder);
};
