#include "host/RWDocument.h"

#include "foundation/QJUUID.h"

RWDocument::RWDocument()
    : m_key(QJUUID::createString())
{
}
