#pragma once

#include "nodes/QJNode.h"

// A plain container of nodes: takes any number of children and is never
// selected, picked or edited itself. It writes no wrapper of its own.
class QJNodeContainer : public QJNode
{
public:
    explicit QJNodeContainer(Key key) : QJNode(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isSelectable() const override { return false; }
    bool isFull() const override { return false; }
    bool isEditable() const override { return false; }
    bool isPickable() const override { return false; }
    QString tag() const override { return QStringLiteral("container"); }
    QString placeholderKind() const override { return QStringLiteral("slice"); }

    // Only "type" ("%cairn%") and "cairns": a container has no block properties.
    QVariantMap plistEncodedDictionary() const override;

    // Archived with the base keys only (QJNodeArchive.cpp).
    QStringList classChain() const override;

    QString innerPreview() override;
    QString previewHTML() override;
    QString innerContentWithPrefix(const QString &prefix) override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;

protected:
    // The template, "" (and stored) when it has none.
    QString nonNullTemplate();
};
