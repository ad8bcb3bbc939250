#pragma once

#include "foundation/QJAcceptedClasses.h"

#include <QString>

// The classes an archive of plain values may hold: the property list values,
// null and URLs.
inline QJAcceptedClasses plainValues()
{
    return QJAcceptedClasses::propertyListValues().add(QStringLiteral("NSNull")).add(QStringLiteral("NSURL"));
}
