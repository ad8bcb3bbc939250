#pragma once

#include "nodes/QJNode.h"

// The styled text element: picked and edited in place, never selected as a block.
class QJNodeText : public QJNode
{
public:
    explicit QJNodeText(Key key) : QJNode(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isSelectable() const override { return false; }
    bool isPickable() const override { return templateMutable() && !isInsideLockedNode(); }
    bool isEditable() const override { return true; }
    bool isReplaceable() const override { return isClouded(); }
    bool isCloudable() const override { return true; }
    bool isStyleable() const override { return true; }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;
};
