#pragma once

#include <QString>

// The framework's own resource files: real files in the resource folder found
// next to the built or installed library ($CAIRNS_RESOURCES overrides it). A
// resource is kept once found; a missing one answers none and is looked for
// again at the next request. Safe on any thread.
class QJFrameworkResources
{
public:
    // "<resources>/<folder>/<name>.<type>" when it exists, else null.
    static QString pathForResource(const QString &name, const QString &type, const QString &folder = QString());
};
