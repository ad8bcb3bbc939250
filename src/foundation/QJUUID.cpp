/*
 * Formats a fresh QUuid without braces and upper-cases it.
 */
#include "QJUUID.h"

#include <QUuid>

namespace QJUUID {

QString createString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace QJUUID
