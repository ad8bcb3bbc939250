#include "nodes/QJNodeContainer.h"

QString QJNodeContainer::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeContainer::descriptionWithPrefix(const QString &prefix) const
{
    const NodeList children = _children();
    QString text = QStringLiteral("%1%2(%3) children:%4\n")
                       .arg(prefix, QStringLiteral("Container"), nid())
                       .arg(children.size());
    for (const auto &child : children)
        text += child->descriptionWithPrefix(prefix + QLatin1Char('-'));
    return text;
}

QVariantMap QJNodeContainer::plistEncodedDictionary() const
{
    QVariantMap form = {{QStringLiteral("type"), QStringLiteral("%cairn%")}};
    const NodeList children = _children();
    if (!children.isEmpty()) {
        QVariantList list;
        for (const auto &child : children)
            list.append(child->plistEncodedDictionary());
        form.insert(QStringLiteral("cairns"), list);
    }
    return form;
}
