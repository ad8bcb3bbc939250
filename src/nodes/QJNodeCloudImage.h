#pragma once

#include "nodes/QJNodeCloud.h"

// The cloud image element: a cloud element whose content is a picture.
class QJNodeCloudImage : public QJNodeCloud
{
public:
    explicit QJNodeCloudImage(Key key) : QJNodeCloud(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    QString placeholderKind() const override { return QStringLiteral("cloudImage"); }
};
