#pragma once

#include "nodes/QJNode.h"

// A plain container of nodes: takes any number of children and is never
// selected, picked or edited itself.
class QJNodeContainer : public QJNode
{
public:
    explicit QJNodeContainer(Key key) : QJNode(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isSelectable() const override { return false; }
    bool isFull() const override { return false; }

    // Only "type" ("%cairn%") and "cairns": a container has no block properties.
    QVariantMap plistEncodedDictionary() const override;
};
