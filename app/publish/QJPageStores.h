#pragma once

#include <QString>

struct QJPageHandle;

// Gives a page built from a page file a document store, into which the
// pictures its file names are copied as the store is attached; publishing
// then writes them as it does a site document's. The publishing library only
// asks; the site document's library keeps the stores (QJThrowawayStores).
class QJPageStores
{
public:
    virtual ~QJPageStores() = default;
    // False with *error set when no store can be made for the page.
    virtual bool attach(QJPageHandle *page, QString *error) = 0;
};
