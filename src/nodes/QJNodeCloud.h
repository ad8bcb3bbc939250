#pragma once

#include "nodes/QJNode.h"

// The cloud content element: its content always comes from the cloud service.
class QJNodeCloud : public QJNode
{
public:
    explicit QJNodeCloud(Key key) : QJNode(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isSelectable() const override { return false; }
    bool isPickable() const override { return true; }
    bool isEditable() const override { return true; }
    bool isReplaceable() const override { return true; }
    bool isClouded() const override { return true; }
    QString placeholderKind() const override { return QStringLiteral("cloud"); }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;
};
