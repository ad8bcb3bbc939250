#pragma once

#include "support/QJLocalHttpServer.h"
#include "support/QJTestPackage.h"
#include "support/QJTestSigningKey.h"

#include "kit/update/QJUpdater.h"
#include "kit/update/QJUpdaterDelegate.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

// Records the callbacks of one updater and ends the wait at its finish.
class RecordingDelegate : public QJUpdaterDelegate
{
public:
    QString updateFeedURLString(QJUpdater *) override { return feed; }
    QString relaunchPathForUpdate(QJUpdater *) override { return QString(); }
    void updateFeedDidLoad(QJUpdater *, const QList<QJUpdateItem> &items) override
    {
        events << QStringLiteral("feed %1").arg(items.size());
    }
    void updateDidFindNewVersion(QJUpdater *, const QJUpdateItem &item) override { events << "found " + item.version; }
    void updateDidFindNothing(QJUpdater *) override { events << "nothing"; }
    void updateWillInstall(QJUpdater *, const QJUpdateItem &) override { events << "will install"; }
    void updateDidInstall(QJUpdater *, const QJUpdateItem &) override { events << "did install"; }
    void updateDidFinish(QJUpdater *) override
    {
        events << "finish";
        loop.quit();
    }

    QString feed;
    QStringList events;
    QEventLoop loop;
};

// An installed block bundle (build 1, signed by `key`, marker "old") in a
// folder of its own, a test server and a way to run one check to its finish.
class UpdateService : public testing::Test
{
protected:
    static constexpr const char *uid = "org.example.block";

    void SetUp() override
    {
        settings.allowPlainHttp = true;
        // Long enough for a sanitizer build on a loaded machine, short enough
        // that a stalled download fails within a second.
        settings.transferTimeoutMs = 1000;
        settings.overallTimeoutMs = 10000;
        writeInstalled(key.publicKeyBase64());
    }

    void TearDown() override { QJUpdater::setFaultHook({}); }

    QString bundlePath() const { return m_folder.path() + QStringLiteral("/Block.cairn"); }

    void writeInstalled(const QString &publicKey)
    {
        QDir().mkpath(bundlePath() + QStringLiteral("/Contents/Resources"));
        writeFile(bundlePath() + QStringLiteral("/Contents/Info.plist"),
                  QJTestPackage::infoPlist(uid, QStringLiteral("1"), publicKey));
        writeFile(bundlePath() + QStringLiteral("/Contents/Resources/marker.txt"), "old");
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray marker() const
    {
        QFile file(bundlePath() + QStringLiteral("/Contents/Resources/marker.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // Every entry beside the bundle other than the bundle itself.
    QStringList leftovers() const
    {
        QStringList names = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Block.cairn"));
        return names;
    }

    static QByteArray feedWith(const QString &items)
    {
        return (QStringLiteral("<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:cairns=\"urn:cairns:update:1\">"
                               "<channel><title>Blocks</title>")
                + items + QStringLiteral("</channel></rss>"))
            .toUtf8();
    }

    static QString item(const QString &version, const QString &url, qint64 length, const QString &signature)
    {
        return QStringLiteral("<item><title>Block %1</title><pubDate>Tue, 01 Dec 2026 10:00:00 +0000</pubDate>"
                              "<cairns:version>%1</cairns:version>"
                              "<cairns:shortVersionString>1.%1</cairns:shortVersionString>"
                              "<enclosure url=\"%2\" length=\"%3\" type=\"application/octet-stream\" "
                              "cairns:edSignature=\"%4\"/></item>")
            .arg(version, url.toHtmlEscaped())
            .arg(length)
            .arg(signature);
    }

    // Serves `package` as build `version` at /block.tar.gz, signed with `signature`
    // (the key's signature of the package when null), and the feed at /feed.xml.
    void publish(const QByteArray &package, const QString &version = QStringLiteral("2"),
                 const QString &signature = QString())
    {
        server.answer("/block.tar.gz", packageAnswer(package));
        const QString signed_ = signature.isNull() ? key.sign(package) : signature;
        server.answer("/feed.xml",
                      {.body = feedWith(item(version, QStringLiteral("block.tar.gz"), package.size(), signed_))});
    }

    // A package as a download server sends it: a type no server compresses,
    // so the length it announces is the package's.
    static QJLocalHttpServer::Answer packageAnswer(const QByteArray &package)
    {
        return {.body = package, .contentType = "application/octet-stream"};
    }

    // Runs one check of a new updater for the bundle to its finish.
    QStringList run(bool install = true, const QString &feed = QString())
    {
        QJUpdater updater(bundlePath(), settings);
        RecordingDelegate delegate;
        delegate.feed = feed.isNull() ? server.url(QStringLiteral("/feed.xml")) : feed;
        updater.setDelegate(&delegate);
        if (install)
            updater.checkForUpdatesInBackground();
        else
            updater.checkForUpdateInformation();
        EXPECT_TRUE(delegate.events.isEmpty()); // never inside the starting call
        QTimer::singleShot(20000, &delegate.loop, &QEventLoop::quit);
        delegate.loop.exec();
        // Anything after the finish would show here.
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
        EXPECT_FALSE(updater.updateInProgress());
        return delegate.events;
    }

    QJTestSigningKey key;
    QJUpdateSettings settings;
    QJLocalHttpServer server;

private:
    QTemporaryDir m_folder;
};

