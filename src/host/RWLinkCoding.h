#pragma once

class QJArchiveClassRegistry;

// The keyed form of the host's link, class "RWLink": "href", "title" and "name"
// as strings and "internal" as a boolean number object. Keys a link from
// another host holds besides these are kept with the link and written back
// after ours.
class RWLinkCoding
{
public:
    static bool registerCoding(QJArchiveClassRegistry &registry);
};
