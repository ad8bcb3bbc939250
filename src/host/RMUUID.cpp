#include "host/RMUUID.h"

#include <QUuid>

RMUUID RMUUID::UUID()
{
    // Hex digits and hyphens only, so the ASCII upper-casing of the bytes gives
    // what the text's full case mapping would, at a fraction of its cost: every
    // node of a page is given one.
    return RMUUID(QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper()));
}
