#pragma once

#include "QJBundleInfo.h"

#include <QString>

#include <memory>

// Everything the update service may be tuned with, in one value. The defaults
// are the shipped behaviour: no plug-in feed (so nothing contacts the network
// until a block names a feed), https only, bounded waits and sizes. Tests build
// their own and hand it to the updater; nothing is read from the environment.
struct QJUpdateSettings
{
    // The plug-in's own feed and its signing key (base64 of a 32-byte Ed25519
    // public key); both are build settings. The feed is chosen by word size
    // (QJ_PLUGIN_FEED_URL_64 or QJ_PLUGIN_FEED_URL_32), empty unless set.
    QString pluginFeedURL = QString::fromUtf8(QJBundleInfo::pluginFeedURL);
    QString pluginPublicKey;
    // Plain http for feeds, enclosures and redirects (never file: or others).
    bool allowPlainHttp = false;
    // No byte for this long ends a transfer; a whole transfer never takes longer
    // than the overall limit.
    int transferTimeoutMs = 30000;
    int overallTimeoutMs = 600000;
    int maxRedirects = 5;
    qint64 maxFeedBytes = 1 << 20;
    qint64 maxPackageBytes = qint64(256) << 20;
    qint64 maxUnpackedBytes = qint64(1) << 30;
    int maxEntries = 20000;
    // Whether the swap may exchange the two folders in one rename; off makes it
    // use the two-rename fallback (for filesystems that refuse the exchange).
    bool exchangeRename = true;
    // The service's name in the developer log lines.
    QString label = QStringLiteral("CairnsUpdater");

    static const QJUpdateSettings &shared();
    static void setShared(const QJUpdateSettings &settings);
};
