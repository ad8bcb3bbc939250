#pragma once

#include "kit/update/QJUpdateItem.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

// Reads an update feed: RSS 2.0 whose items carry the update fields in the
// namespace "urn:cairns:update:1" (docs/updates.md). A feed with a DTD, or
// that is not well formed, or larger than the cap, gives no items and an error;
// an item without a version or an enclosure address is logged and skipped.
class QJUpdateFeed
{
public:
    static constexpr const char *namespaceURI = "urn:cairns:update:1";

    // Enclosure addresses are resolved against `feedURL`.
    static QList<QJUpdateItem> read(const QByteArray &xml, const QUrl &feedURL, qint64 maxBytes, QString *error);
    // The highest item whose version is strictly above `installedBuild`; none
    // when no item is.
    static const QJUpdateItem *newestAbove(const QList<QJUpdateItem> &items, const QString &installedBuild);
};
