/*
 * Reports the plug-in's installed identity from build-time bundle constants and the configured
 * key.
 */
#include "kit/update/QJPluginUpdater.h"

#include "QJBundleInfo.h"

QJUpdater::Installed QJPluginUpdater::installed() const
{
    return {QString::fromUtf8(QJBundleInfo::identifier), QString::fromUtf8(QJBundleInfo::build),
            settings().pluginPublicKey};
}
