/*
 * Parses an RSS update feed with QXmlStreamReader and picks the newest usable item. read rejects
 * oversized input and any DTD, then hands each un-namespaced <item> to readItem. readItem fills a
 * QJUpdateItem from plain RSS elements and update-namespace elements and reports why an item is
 * unusable. Malformed XML aborts the whole read, while an item problem only skips that item.
 * newestAbove compares the kept items with NSString::versionIsAbove.
 */
#include "kit/update/QJUpdateFeed.h"

#include "foundation/QJLog.h"
#include "kit/NSStringVersion.h"

#include <QXmlStreamReader>

namespace {

bool isUpdateName(const QXmlStreamReader &reader, QLatin1StringView name)
{
    // Matches on the namespace URI, not the prefix, so any prefix bound to that URI works.
    return reader.namespaceUri() == QLatin1String(QJUpdateFeed::namespaceURI) && reader.name() == name;
}

// Reads one <item>; the reader stands on its start tag and ends on its end tag.
std::optional<QJUpdateItem> readItem(QXmlStreamReader &reader, const QUrl &feedURL, QString *problem)
{
    QJUpdateItem item;
    bool hasEnclosure = false;
    // Returns false at the item's end tag, which leaves the reader where read expects it.
    while (reader.readNextStartElement()) {
        if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("title")) {
            item.title = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("pubDate")) {
            item.pubDate = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (isUpdateName(reader, QLatin1String("version"))) {
            item.version = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (isUpdateName(reader, QLatin1String("shortVersionString"))) {
            item.shortVersionString = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (reader.namespaceUri().isEmpty() && reader.name() == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString url = attributes.value(QLatin1String("url")).toString().trimmed();
            if (!url.isEmpty()) {
                item.url = feedURL.resolved(QUrl(url, QUrl::StrictMode));
                hasEnclosure = item.url.isValid();
            }
            const QString length = attributes.value(QLatin1String("length")).toString();
            if (!length.isEmpty()) {
                bool ok = false;
                item.length = length.toLongLong(&ok);
                // A length such as "12abc" or "-5" records a problem and drops the item even when
                // its address is good. A later enclosure in the same item overwrites these fields
                // and can set hasEnclosure again.
                if (!ok || item.length < 0) {
                    *problem = QStringLiteral("bad enclosure length '%1'").arg(length);
                    item.length = -1;
                    hasEnclosure = false;
                }
            }
            item.type = attributes.value(QLatin1String("type")).toString();
            item.edSignature
                = attributes.value(QLatin1String(QJUpdateFeed::namespaceURI), QLatin1String("edSignature")).toString();
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // On an XML error the item is dropped without a problem text; read reports the error for the
    // whole feed.
    if (reader.hasError())
        return std::nullopt;
    if (item.version.isEmpty()) {
        *problem = QStringLiteral("no version");
        return std::nullopt;
    }
    if (!hasEnclosure) {
        // Keeps the earlier, more specific length problem instead of the generic one.
        if (problem->isEmpty())
            *problem = QStringLiteral("no enclosure address");
        return std::nullopt;
    }
    return item;
}

} // namespace

QList<QJUpdateItem> QJUpdateFeed::read(const QByteArray &xml, const QUrl &feedURL, qint64 maxBytes, QString *error)
{
    QList<QJUpdateItem> items;
    // Checked before any parsing, so an oversized feed is never read.
    if (xml.size() > maxBytes) {
        *error = QStringLiteral("the feed is larger than %1 bytes").arg(maxBytes);
        return {};
    }
    QXmlStreamReader reader(xml);
    int index = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // The first DTD token ends the read with no items.
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            *error = QStringLiteral("the feed has a document type declaration");
            return {};
        }
        if (reader.tokenType() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("item")
            || !reader.namespaceUri().isEmpty())
            continue;
        // Every item counts, so the log names an item's position among all items, skipped ones
        // included.
        ++index;
        QString problem;
        if (auto item = readItem(reader, feedURL, &problem))
            items << *item;
        else if (!reader.hasError())
            QJLog::log("QJUpdateFeed", QStringLiteral("Skipping feed item %1: %2").arg(index).arg(problem));
    }
    if (reader.hasError()) {
        *error = QStringLiteral("the feed is not well formed: %1").arg(reader.errorString());
        return {};
    }
    return items;
}

const QJUpdateItem *QJUpdateFeed::newestAbove(const QList<QJUpdateItem> &items, const QString &installedBuild)
{
    // Counts a as higher only when versionIsAbove holds one way and not the other, so two versions
    // it rates above each other count as equal.
    const auto strictlyAbove = [](const QString &a, const QString &b) {
        return NSString::versionIsAbove(a, b) && !NSString::versionIsAbove(b, a);
    };
    const QJUpdateItem *best = nullptr;
    for (const QJUpdateItem &item : items) {
        // An empty installedBuild makes every item a candidate. Among items ranked equal, the
        // first one is kept.
        if (!installedBuild.isEmpty() && !strictlyAbove(item.version, installedBuild))
            continue;
        if (!best || strictlyAbove(item.version, best->version))
            best = &item;
    }
    // Points into `items`, so it stays valid only while that list is alive and unchanged.
    return best;
}
