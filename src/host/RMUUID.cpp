#include "host/RMUUID.h"

#include <QUuid>

RMUUID RMUUID::UUID()
{
    return RMUUID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}
