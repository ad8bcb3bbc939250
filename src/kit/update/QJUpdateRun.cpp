/*
 * Carries out one update check as a chain of callbacks on the main thread. begin reads the
 * installed bundle and fetches the feed, and feedLoaded picks the newest item. downloadPackage
 * then fetches that item into a temporary file, packageLoaded checks its length, and install
 * verifies the signature and hands unpacking and the swap to a pool thread that reports back
 * through installed. Each stop goes through finish, which acts once, records the problem on the
 * updater and calls runEnded. The shared m_alive flag lets the pool thread's reply see whether the
 * run still exists.
 */
#include "kit/update/QJUpdateRun.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJScheduler.h"
#include "kit/NSStringVersion.h"
#include "kit/update/QJBundleSwap.h"
#include "kit/update/QJUpdateFeed.h"
#include "kit/update/QJUpdatePackage.h"
#include "kit/update/QJUpdateSignature.h"
#include "kit/update/QJUpdater.h"
#include "kit/update/QJUpdaterDelegate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <atomic>

namespace {

// The postpone offer is made once per process.
std::atomic_bool postponeOffered{false};

} // namespace

// The settings are held by value, so the run keeps the settings it started with.
QJUpdateRun::QJUpdateRun(QJUpdater *updater, Mode mode)
    : m_updater(updater), m_mode(mode), m_settings(updater->settings()), m_bundlePath(updater->bundlePath())
{
}

// A running download ends with the downloader, without calling back.
QJUpdateRun::~QJUpdateRun()
{
    *m_alive = false;
}

void QJUpdateRun::log(const QString &text) const
{
    // Each line is prefixed with the bundle path, so the lines of several updaters can be told
    // apart.
    QJLog::log("QJUpdater", QStringLiteral("%1: %2").arg(m_bundlePath, text));
}

bool QJUpdateRun::isAllowedAddress(const QUrl &url, bool allowPlainHttp)
{
    return refusal(url, allowPlainHttp).isNull();
}

QString QJUpdateRun::refusal(const QUrl &url, bool allowPlainHttp)
{
    // The scheme is lowercased, so 'HTTPS' passes. It is checked before validity, so a 'file:'
    // address gets the scheme message.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return QStringLiteral("only https and http addresses are read");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("it is no web address");
    if (scheme == QLatin1String("http") && !allowPlainHttp)
        return QStringLiteral("plain http is refused; --allow-http allows it");
    return QString();
}

void QJUpdateRun::cancel()
{
    // The flag is set before aborting, so a completion that follows sees the run as cancelled and
    // finishes without reporting.
    m_cancelled = true;
    if (m_downloader)
        m_downloader->abort();
}

void QJUpdateRun::finish(const QString &problem)
{
    // Finish acts only once; any later call, from a late callback for example, does nothing.
    if (m_finished)
        return;
    m_finished = true;
    // The run drops its hold on the temporary file, although an unpacking job may still hold its
    // own.
    m_package.reset();
    if (!problem.isEmpty())
        log(problem);
    QJUpdater *updater = m_updater;
    // A cancelled run leaves the outcome alone and tells the delegate nothing.
    if (!m_cancelled)
        updater->m_outcome.problem = problem;
    QJUpdaterDelegate *delegate = updater->delegate();
    if (!m_cancelled && delegate)
        delegate->updateDidFinish(updater);
    // Called last: runEnded releases the run through the main queue, so this method can still
    // return safely.
    updater->runEnded(this);
}

void QJUpdateRun::begin()
{
    if (m_cancelled)
        return finish();
    // Any earlier outcome is cleared before the run reads the installed bundle.
    m_updater->m_outcome = {};
    QJBundleSwap::recover(m_bundlePath);
    // The identifier, build and key are read once here; the staged bundle is later compared
    // against them.
    const QJUpdater::Installed installed = m_updater->installed();
    m_identifier = installed.identifier;
    m_build = installed.build;
    m_publicKey = installed.publicKey;
    QJUpdaterDelegate *delegate = m_updater->delegate();
    const QString address = delegate ? delegate->updateFeedURLString(m_updater) : QString();
    if (address.isEmpty())
        return finish(QStringLiteral("no feed address; nothing to check"));
    // StrictMode makes a malformed address invalid, so refusal rejects it.
    const QUrl feedURL(address, QUrl::StrictMode);
    if (const QString refused = refusal(feedURL, m_settings.allowPlainHttp); !refused.isNull())
        return finish(QStringLiteral("the feed %1: %2").arg(address, refused));
    // The buffer is owned by the run and writes into m_feedBytes, which the completion then hands
    // to feedLoaded.
    auto buffer = new QBuffer(&m_feedBytes, this);
    buffer->open(QIODevice::WriteOnly);
    fetch(feedURL, m_settings.maxFeedBytes, buffer, Fetched::Feed, [this, feedURL] { feedLoaded(m_feedBytes, feedURL); });
}

void QJUpdateRun::fetch(const QUrl &url, qint64 maxBytes, QIODevice *sink, Fetched what, Done done)
{
    // The lines name what was read, and where, as a person knows it.
    const QString named =
        (what == Fetched::Feed ? QStringLiteral("the feed %1") : QStringLiteral("the package %1")).arg(url.toString());
    // The downloader is made for the feed and reused for the package.
    if (!m_downloader) {
        QString problem;
        QJNetwork *network = QJNetwork::shared(&problem);
        if (!network)
            return finish(QStringLiteral("%1: %2").arg(named, problem));
        m_downloader = network->downloader();
    }
    QJNetwork::Download download{url,
                                 maxBytes,
                                 m_settings.maxRedirects,
                                 m_settings.transferTimeoutMs,
                                 m_settings.overallTimeoutMs,
                                 [allowPlainHttp = m_settings.allowPlainHttp](const QUrl &target) {
                                     return isAllowedAddress(target, allowPlainHttp);
                                 },
                                 {}};
    // Progress is reported only for packages, and only when a sink exists at that moment. The
    // callback looks the sink up again in case it has been replaced.
    if (what == Fetched::Package && QJUpdater::progressSink()) {
        download.progress = [bundlePath = m_bundlePath](qint64 received, qint64 total) {
            if (const auto &tell = QJUpdater::progressSink())
                tell(bundlePath, received, total);
        };
    }
    // The callback holds a raw this; the run depends on the downloader ending with it.
    // Cancellation is checked before any reported problem.
    m_downloader->get(download, sink, [this, named, done = std::move(done)](const QString &problem) {
        if (m_cancelled)
            return finish();
        if (!problem.isEmpty())
            return finish(QStringLiteral("%1: %2").arg(named, problem));
        done();
    });
}

void QJUpdateRun::feedLoaded(const QByteArray &bytes, const QUrl &feedURL)
{
    QString problem;
    const QList<QJUpdateItem> items = QJUpdateFeed::read(bytes, feedURL, m_settings.maxFeedBytes, &problem);
    if (!problem.isEmpty())
        return finish(QStringLiteral("the feed %1 is refused: %2").arg(feedURL.toString(), problem));
    QJUpdaterDelegate *delegate = m_updater->delegate();
    // The delegate sees the items even if the run is cancelled at this point.
    if (delegate)
        delegate->updateFeedDidLoad(m_updater, items);
    if (m_cancelled)
        return finish();
    const QJUpdateItem *found = QJUpdateFeed::newestAbove(items, m_build);
    if (!found) {
        if (delegate)
            delegate->updateDidFindNothing(m_updater);
        return finish();
    }
    m_item = *found;
    m_updater->m_outcome.found = m_item;
    if (delegate)
        delegate->updateDidFindNewVersion(m_updater, m_item);
    // Information mode stops after reporting what it found.
    if (m_mode == Mode::Information || m_cancelled)
        return finish();
    downloadPackage();
}

void QJUpdateRun::downloadPackage()
{
    // The key and the folder are checked before any package bytes are fetched, so a bundle that
    // could not be verified or replaced downloads nothing.
    if (!QJUpdateSignature::isValidKey(m_publicKey))
        return finish(QStringLiteral("may not update: the bundle declares no valid signing key"));
    if (!QJBundleSwap::canReplace(m_bundlePath))
        return finish(QStringLiteral("may not update: its folder cannot be written"));
    if (const QString refused = refusal(m_item.url, m_settings.allowPlainHttp); !refused.isNull())
        return finish(QStringLiteral("the package %1: %2").arg(m_item.url.toString(), refused));
    // QTemporaryFile replaces the XXXXXX with a unique name when it is opened.
    m_package = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/cairns-update-XXXXXX"));
    if (!m_package->open())
        return finish(QStringLiteral("could not make a temporary file for the download"));
    fetch(m_item.url, m_settings.maxPackageBytes, m_package.get(), Fetched::Package, [this] { packageLoaded(); });
}

void QJUpdateRun::packageLoaded()
{
    // Data is flushed first, so size reflects every downloaded byte.
    if (!m_package->flush())
        return finish(QStringLiteral("could not keep the download"));
    // A negative length means the feed announced none. Otherwise, for example, 999 bytes against
    // an announced 1000 are refused.
    if (m_item.length >= 0 && m_package->size() != m_item.length)
        return finish(QStringLiteral("the download has %1 bytes, the feed announced %2")
                          .arg(m_package->size())
                          .arg(m_item.length));
    if (QJUpdater::faultPoint("after-download"))
        return finish(QStringLiteral("stopped after the download"));
    install();
}

void QJUpdateRun::install()
{
    const qint64 size = m_package->size();
    // The signature is checked over the very bytes that are unpacked.
    const uchar *bytes = size > 0 ? m_package->map(0, size) : nullptr;
    if (!bytes)
        return finish(QStringLiteral("the download is empty or cannot be read"));
    QString problem;
    if (!QJUpdateSignature::verify(bytes, size, m_item.edSignature, m_publicKey, &problem))
        return finish(QStringLiteral("not installed: %1").arg(problem));
    if (QJUpdater::faultPoint("after-verify"))
        return finish(QStringLiteral("stopped after the signature check"));
    QJUpdaterDelegate *delegate = m_updater->delegate();
    // exchange lets only the first run in the process reach the postpone offer; later runs skip
    // it.
    if (delegate && !postponeOffered.exchange(true)) {
        if (delegate->shouldPostponeInstall(m_updater, m_item, [] {}))
            return finish(QStringLiteral("the install was postponed"));
    }
    if (delegate) {
        delegate->updateWillInstall(m_updater, m_item);
        delegate->updaterWillRelaunchApplication(m_updater);
    }
    // The delegate calls above may have cancelled the run.
    if (m_cancelled)
        return finish();

    // Everything the pool thread needs is copied, so it never touches the run itself.
    struct Job
    {
        // Keeps the temporary file, and with it the mapping behind bytes, alive after finish
        // resets m_package.
        std::shared_ptr<QTemporaryFile> package;
        const uchar *bytes;
        qint64 size;
        QString bundlePath;
        QString identifier;
        QString build;
        QJUpdateItem item;
        QJUpdateSettings settings;
    };
    const Job job{m_package, bytes, size, m_bundlePath, m_identifier, m_build, m_item, m_settings};
    // self is used only back on the main thread, and only after alive shows the run still exists.
    QThreadPool::globalInstance()->start([job, self = this, alive = m_alive] {
        QString failure;
        QString staging = QJBundleSwap::makeStagingFolder(job.bundlePath, &failure);
        if (!staging.isNull()) {
            const QString top = QJUpdatePackage::unpack(job.bytes, job.size, staging,
                                                        {job.settings.maxEntries, job.settings.maxUnpackedBytes}, &failure);
            QString stagedError;
            if (!top.isNull()) {
                const QVariant info = QJPropertyList::readFile(top + QStringLiteral("/Contents/Info.plist"), &stagedError);
                const QVariantMap map = info.toMap();
                const QString identifier = map.value(QStringLiteral("CFBundleIdentifier")).toString();
                const QString build = map.value(QStringLiteral("CFBundleVersion")).toString();
                // Checks in order: a readable Info.plist, the same identifier, the build the feed
                // announced, and, when an installed build is known, no downgrade according to
                // versionIsAbove.
                if (map.isEmpty())
                    failure = QStringLiteral("the package has no readable Contents/Info.plist");
                else if (identifier != job.identifier)
                    failure = QStringLiteral("the package is '%1', not '%2'").arg(identifier, job.identifier);
                else if (build != job.item.version)
                    failure = QStringLiteral("the package is build '%1', the feed announced '%2'").arg(build, job.item.version);
                else if (!job.build.isEmpty() && NSString::versionIsAbove(job.build, build))
                    failure = QStringLiteral("the package's build '%1' is not above '%2'").arg(build, job.build);
                else if (QJUpdater::faultPoint("after-staging"))
                    failure = QStringLiteral("stopped after staging");
                else
                    QJBundleSwap::swap(top, job.bundlePath, job.settings.exchangeRename, &failure);
            }
            // The staging folder is removed in every case, including after a swap.
            QDir(staging).removeRecursively();
        }
        // The result is posted to the application object's thread as a queued call, since the run
        // may be gone by the time it is delivered.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, alive, failure] {
                if (*alive)
                    self->installed(failure);
            },
            Qt::QueuedConnection);
    });
}

void QJUpdateRun::installed(const QString &problem)
{
    if (!problem.isEmpty())
        return finish(QStringLiteral("not installed: %1").arg(problem));
    QJUpdaterDelegate *delegate = m_updater->delegate();
    // A cancelled run reports no install, but it still finishes.
    if (delegate && !m_cancelled)
        delegate->updateDidInstall(m_updater, m_item);
    finish();
}
