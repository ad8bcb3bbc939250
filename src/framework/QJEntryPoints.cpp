#include "framework/QJEntryPoints.h"

#include "QJBundleInfo.h"

QJ_EXPORT const char *QJCairnsKitBundleIdentifier()
{
    return QJBundleInfo::identifier;
}

QJ_EXPORT const char *QJCairnsKitVersion()
{
    return QJBundleInfo::version;
}

QJ_EXPORT const char *QJCairnsKitBuild()
{
    return QJBundleInfo::build;
}
