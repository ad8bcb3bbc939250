#pragma once

#include "QJTemplateContext.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// What repeat expansion needs of the node beyond the template passes: the
// property values and definitions that decide a count, and the one write it
// makes (the count a repeat settled on). A node answers through its own fields;
// tests and the differential reading answer with recording fakes.
class QJRepeatContext : public QJTemplateContext
{
public:
    // The property's value; an invalid QVariant when there is none.
    virtual QVariant customValue(const QString &identifier) const = 0;
    // The property definitions, in order.
    virtual QVariantList customItems() const = 0;
    // Stores a property's value, with no other effect.
    virtual void setCustomValue(const QString &identifier, const QVariant &value) = 0;
};
