/*
 * Builds a link from an address, using the address as its name too.
 */
#include "host/RWLink.h"

RWLink RWLink::initWithHREF(const QString &href, bool internal)
{
    RWLink link;
    link.m_href = href;
    link.m_name = href;
    link.m_internal = internal;
    return link;
}
