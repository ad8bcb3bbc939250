#include "nodes/QJNodeText.h"

QString QJNodeText::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeText::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1Text(%2)\n").arg(prefix, nid());
}

QString QJNodeText::defaultControlsFile()
{
    return QStringLiteral("defaultTextControls");
}

QVariantMap QJNodeText::defaultControls() const
{
    return classDefaultControls<QJNodeText>();
}
