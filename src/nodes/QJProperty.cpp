#include "nodes/QJProperty.h"

#include "kit/QJPropertyDefinition.h"

QString QJProperty::keyPathForString(const QString &identifier)
{
    return QJPropertyDefinition::keyPathForID(identifier);
}
