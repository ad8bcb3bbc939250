#include "nodes/QJNodeCloud.h"

QString QJNodeCloud::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeCloud::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1Cloud(%2)\n").arg(prefix, nid());
}

QString QJNodeCloud::defaultControlsFile()
{
    return QStringLiteral("defaultCloudControls");
}

QVariantMap QJNodeCloud::defaultControls() const
{
    return classDefaultControls<QJNodeCloud>();
}
