#pragma once

#include "host/RWDocument.h"

#include <memory>

// What the loader holds for one open host document; the loader's side sees
// only the declared name.
struct QJDocumentHandle
{
    std::shared_ptr<RWDocument> document;
};
