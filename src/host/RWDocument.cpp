/*
 * Keys each document with the given text or, when that is empty, a new UUID.
 */
#include "host/RWDocument.h"

#include "host/RMUUID.h"

RWDocument::RWDocument()
    : m_key(RMUUID::UUID().UUIDString())
{
}

RWDocument::RWDocument(const QString &key)
    : m_key(key.isEmpty() ? RMUUID::UUID().UUIDString() : key)
{
}
