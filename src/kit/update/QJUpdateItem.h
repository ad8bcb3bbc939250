#pragma once

#include <QString>
#include <QUrl>

// One item of an update feed: a version of a bundle and where its package is.
struct QJUpdateItem
{
    QString title;
    // Kept as the feed wrote it.
    QString pubDate;
    // The build, compared with the installed bundle's CFBundleVersion.
    QString version;
    QString shortVersionString;
    // The enclosure, resolved against the feed's address.
    QUrl url;
    qint64 length = -1;
    QString type;
    // Base64 of the Ed25519 signature over the whole package.
    QString edSignature;
};
