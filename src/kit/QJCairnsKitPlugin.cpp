#include "kit/QJCairnsKitPlugin.h"

QStringList QJCairnsKitPlugin::slicesToBeInstalled()
{
    return QStringList();
}
