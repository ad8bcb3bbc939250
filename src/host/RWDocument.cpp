#include "host/RWDocument.h"

#include "foundation/QJUUID.h"

RWDocument::RWDocument()
    : m_key(QJUUID::createString())
{
}

RWDocument::RWDocument(const QString &key)
    : m_key(key.isEmpty() ? QJUUID::createString() : key)
{
}
