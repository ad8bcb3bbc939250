#include "nodes/QJNodeCloudImage.h"

QString QJNodeCloudImage::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeCloudImage::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1CloudImage(%2)\n").arg(prefix, nid());
}
