#include "nodes/QJTopNode.h"

QString QJTopNode::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJTopNode::descriptionWithPrefix(const QString &) const
{
    QString text = QStringLiteral("Top(%1)\n").arg(nid());
    for (const auto &child : _children())
        text += child->descriptionWithPrefix(QString());
    return text;
}
