#pragma once

#include "QJFakeTemplateContext.h"

#include "nodes/template/QJRepeatContext.h"

#include <QList>
#include <QPair>
#include <QVariantMap>

// A node stand-in for repeat expansion: property values and definitions, the
// formatted values of the template fake, and a record of every value written.
class QJRecordingRepeatContext : public QJRepeatContext
{
public:
    QJFakeTemplateContext values;
    QVariantMap custom;
    QVariantList definitions;
    QList<QPair<QString, QVariant>> writes;

    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                            const QString &path) override
    {
        return values.stringForCustom(key, modifiers, forPublish, path);
    }
    bool isPreviewMode() const override { return values.isPreviewMode(); }
    QVariant customValue(const QString &identifier) const override { return custom.value(identifier); }
    QVariantList customItems() const override { return definitions; }
    void setCustomValue(const QString &identifier, const QVariant &value) override
    {
        writes.append({identifier, value});
        custom.insert(identifier, value);
    }
};
