#include "nodes/QJNodeImage.h"

QString QJNodeImage::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeImage::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1Image(%2)\n").arg(prefix, nid());
}

QString QJNodeImage::defaultControlsFile()
{
    return QStringLiteral("defaultImageControls");
}

QVariantMap QJNodeImage::defaultControls() const
{
    return classDefaultControls<QJNodeImage>();
}
