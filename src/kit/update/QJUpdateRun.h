#pragma once

#include "foundation/QJNetwork.h"
#include "kit/update/QJUpdateItem.h"
#include "kit/update/QJUpdateSettings.h"

#include <QObject>
#include <QTemporaryFile>
#include <QUrl>

#include <functional>
#include <memory>

class QJUpdater;

// One check of one updater, on the main thread: feed, then (installing)
// download, verify, unpack beside the bundle and swap. It reports to the
// updater's delegate and ends with exactly one finish unless cancelled.
class QJUpdateRun : public QObject
{
public:
    enum class Mode { Information, Install };

    QJUpdateRun(QJUpdater *updater, Mode mode);
    ~QJUpdateRun() override;

    void begin();
    void cancel();

    // Whether an address may be fetched: https, or http when allowed.
    static bool isAllowedAddress(const QUrl &url, bool allowPlainHttp);
    // Why an address may not be fetched, in a person's words; null when it may.
    static QString refusal(const QUrl &url, bool allowPlainHttp);

private:
    using Done = std::function<void()>;
    enum class Fetched { Feed, Package };
    void fetch(const QUrl &url, qint64 maxBytes, QIODevice *sink, Fetched what, Done done);
    void feedLoaded(const QByteArray &bytes, const QUrl &feedURL);
    void downloadPackage();
    void packageLoaded();
    void install();
    void installed(const QString &problem);
    // Logs the reason, when there is one, and reports the finish.
    void finish(const QString &problem = QString());
    void log(const QString &text) const;

    QJUpdater *m_updater;
    Mode m_mode;
    QJUpdateSettings m_settings;
    bool m_cancelled = false;
    bool m_finished = false;
    QJUpdateItem m_item;
    QString m_bundlePath;
    QString m_publicKey;
    QString m_identifier;
    QString m_build;
    // Made on the first download; none before.
    std::unique_ptr<QJNetwork::Downloader> m_downloader;
    QByteArray m_feedBytes;
    // Shared with the unpacking job, which reads its mapping.
    std::shared_ptr<QTemporaryFile> m_package;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
