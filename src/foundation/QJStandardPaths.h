#pragma once

#include <QString>

// The folders the system keeps data in, computed in this one place.
//  - host support folder: $XDG_DATA_HOME/cairns (default ~/.local/share/cairns), named after
//    the host program
//  - user caches folder:  $XDG_CACHE_HOME (default ~/.cache)
//  - framework resources: $CAIRNS_RESOURCES, else "QJCairnsKit.resources" beside the
//    loaded framework library.
// Tests point the environment variables at temporary folders.
namespace QJStandardPaths {
QString hostSupportFolder();
QString userCachesFolder();
QString frameworkResourcesFolder();
// The folder of the loaded framework library (of the program, when a test
// links the layers statically); null when it cannot be told.
QString frameworkFolder();
}
