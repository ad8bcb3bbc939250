#include "host/RMUUID.h"

#include "foundation/QJUUID.h"

RMUUID RMUUID::UUID()
{
    return RMUUID(QJUUID::createString());
}
