/*
 * Renders a container by placing each child's output into the container's template through
 * QJChildTokens. It does this for the editor preview, which it keeps in the inner cache, and for
 * the published page, which it does not cache. Description and plist encoding recurse through the
 * same child list. nonNullTemplate gives both rendering paths a template that is "" rather than
 * null.
 */
#include "nodes/QJNodeContainer.h"

#include "nodes/QJChildTokens.h"

QString QJNodeContainer::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeContainer::descriptionWithPrefix(const QString &prefix) const
{
    const NodeList children = _children();
    // With an empty prefix, nid "n1" and two children, the header reads "Container(n1)
    // children:2", then each child follows with the prefix "-".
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
    // An empty container writes no "cairns" key at all, not an empty list.
    if (!children.isEmpty()) {
        QVariantList list;
        for (const auto &child : children)
            list.append(child->plistEncodedDictionary());
        form.insert(QStringLiteral("cairns"), list);
    }
    return form;
}

QString QJNodeContainer::innerPreview()
{
    // Cached inner markup is returned as is until something clears the cache.
    if (!innerCache().isNull())
        return innerCache();
    // A container's template holds only child tokens: no filter, no token pass.
    const NodeList children = _children();
    const auto placed = QJChildTokens::place(nonNullTemplate(), children.size(),
                                             [&](qsizetype i) { return children.at(i)->previewHTML(); });
    // A failed placement returns the empty preview without caching it, so the next call tries to
    // place the children again.
    if (!placed)
        return emptyPreview();
    setInnerCache(*placed);
    return *placed;
}

QString QJNodeContainer::previewHTML()
{
    return QStringList{QStringLiteral("<div tag='node' class='out cairn' id='%1' uid='%2' >\n").arg(outerElementId(), uid()),
                       innerPreview(), QStringLiteral("</div>\n")}
        .join(QString()); // sized once: the inner markup holds the children's
}

QString QJNodeContainer::innerContentWithPrefix(const QString &prefix)
{
    const NodeList children = _children();
    const auto page = plugin();
    // The plugin is read once and handed to every child, so all the children render for the same
    // page.
    const auto placed = QJChildTokens::place(nonNullTemplate(), children.size(), [&](qsizetype i) {
        return children.at(i)->contentHTMLWithPrefix(prefix, page);
    });
    return placed ? *placed : emptyContent();
}

QString QJNodeContainer::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &page)
{
    // The plugin is replaced only when it differs from the stored one.
    if (plugin() != page)
        setPlugin(page);
    return innerContentWithPrefix(prefix);
}

QString QJNodeContainer::nonNullTemplate()
{
    // The "" is stored, so later calls find a non-null template without setting it again.
    if (templateHTML().isNull())
        setTemplateHTML(QStringLiteral(""));
    return templateHTML();
}
