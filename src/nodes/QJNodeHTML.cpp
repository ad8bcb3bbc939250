#include "nodes/QJNodeHTML.h"

QString QJNodeHTML::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeHTML::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1HTML(%2)\n").arg(prefix, nid());
}
