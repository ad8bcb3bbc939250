/*
 * Keeps a process-wide registry of live pages, owned by the main thread, through which callers
 * find a page by window, the main page, or all pages at once. Each page builds its views lazily
 * from a factory and forwards editing, view-mode and developer-log calls to them, doing nothing
 * when there are none. Export paths come from the page's export parameters when present, otherwise
 * from the base page plugin. Assets are written as new files only, and any destination inside a
 * caches folder is refused. The block update queue lives in one shared scheduler that every page
 * forwards to.
 */
#include "page/QJCairnsKitPlugin.h"

#include "foundation/QJLog.h"
#include "foundation/QJStandardPaths.h"
#include "foundation/QJUserDefaults.h"
#include "host/RMFileUtilities.h"
#include "host/RMUUID.h"
#include "host/RWDocument.h"
#include "host/RWPage.h"
#include "host/RWExportParameters.h"
#include "kit/QJBundleFile.h"
#include "nodes/QJCairnsImageSaving.h"
#include "kit/QJFrameworkResources.h"
#include "page/QJPageViews.h"
#include "page/QJPlainTextView.h"
#include "kit/QJPreviewEditor.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "kit/library/LibController.h"
#include "kit/library/QJSlicesController.h"
#include "page/QJUpdateScheduler.h"
#include "nodes/QJIndexSet.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJTopNode.h"
#include "kit/QJURLOpener.h"

#include "QJBundleInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The registry keeps each page's address, by which a page being destroyed finds
// its entries, and a weak link, through which callers get the page.
struct RegistryEntry
{
    // Compared by address only and never dereferenced, so a page's destructor can still find its
    // entries after its weak link can no longer be locked.
    const QJCairnsKitPlugin *page;
    std::weak_ptr<QJCairnsKitPlugin> link;
};

// Stays nullopt until the first page registers, so allPages can tell "never any pages" (nullopt)
// from "no live pages" (an empty list).
std::optional<QList<RegistryEntry>> &registry()
{
    static std::optional<QList<RegistryEntry>> pages;
    return pages;
}

// Removes every entry with this address, so a page registered twice loses both entries.
void removeEntries(const QJCairnsKitPlugin *page)
{
    auto &pages = registry();
    if (pages)
        pages->removeIf([page](const RegistryEntry &entry) { return entry.page == page; });
}

fs::path toPath(const QString &path)
{
    // QFile::encodeName gives the bytes Qt would hand the file system, and the fs::path is built
    // from those bytes.
    return fs::path(QFile::encodeName(path).toStdString());
}

// The path made absolute with the links of its existing part resolved, so that
// a link cannot carry a write into a guarded folder.
fs::path resolvedPath(const QString &path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(toPath(path), error);
    // If the path cannot be made absolute, it is only normalised lexically, so links in it stay
    // unresolved.
    if (error)
        return toPath(path).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    // weakly_canonical resolves the links of the part that exists and normalises the rest; on
    // failure the absolute path is normalised lexically without following links.
    return error ? absolute.lexically_normal() : resolved;
}

// Tests component by component, so "/a/bc" is not inside "/a/b" even though it is as a string
// prefix: "bc" and "b" differ. A folder counts as inside itself.
bool isInside(const fs::path &path, const fs::path &folder)
{
    auto part = path.begin();
    for (const auto &component : folder) {
        if (component.empty())
            continue; // the empty last element of a folder written with a trailing "/"
        if (part == path.end() || *part != component)
            return false;
        ++part;
    }
    return true;
}

bool sameContents(const fs::path &first, const fs::path &second)
{
    std::error_code error;
    const auto size = fs::file_size(first, error);
    // Any error, or a difference in size, answers false before a byte is read.
    if (error || fs::file_size(second, error) != size || error)
        return false;
    std::ifstream a(first, std::ios::binary);
    std::ifstream b(second, std::ios::binary);
    if (!a || !b)
        return false;
    constexpr std::streamsize chunk = 64 * 1024;
    std::vector<char> bufferA(chunk);
    std::vector<char> bufferB(chunk);
    while (a && b) {
        a.read(bufferA.data(), chunk);
        b.read(bufferB.data(), chunk);
        // A short last read gives the same count on both streams when their sizes match, and only
        // that many bytes are compared.
        if (a.gcount() != b.gcount() || !std::equal(bufferA.begin(), bufferA.begin() + a.gcount(), bufferB.begin()))
            return false;
    }
    // Both streams must end at end-of-file; a failed read that leaves eof unset answers false.
    return a.eof() && b.eof();
}

bool hasValue(const QString &text)
{
    // Both null and "" count as no value.
    return !text.isEmpty();
}

} // namespace

QJCairnsKitPlugin::QJCairnsKitPlugin(Key)
{
}

QJCairnsKitPlugin::~QJCairnsKitPlugin()
{
    // Only the address can match here: the page's weak link can no longer be locked.
    removeEntries(this);
}

void QJCairnsKitPlugin::init()
{
    // The registry belongs to the main thread. On it the page registers inline:
    // posting there and waiting would never return.
    auto *application = QCoreApplication::instance();
    // shared_from_this needs the page already held by a shared_ptr, so init must run after
    // construction. Without an application object the page registers inline.
    if (!application || QThread::currentThread() == application->thread()) {
        addPage(shared_from_this());
        return;
    }
    // BlockingQueuedConnection waits until the main thread has run addPage, so the page is
    // registered when init returns. The captured shared_ptr keeps the page alive until then.
    QMetaObject::invokeMethod(
        application, [page = shared_from_this()] { addPage(page); }, Qt::BlockingQueuedConnection);
}

// Registry ---------------------------------------------------------------------

void QJCairnsKitPlugin::addPage(const std::shared_ptr<QJCairnsKitPlugin> &page)
{
    auto &pages = registry();
    if (!pages)
        pages.emplace();
    // No duplicate check: each call adds a new entry.
    pages->append(RegistryEntry{page.get(), page});
}

void QJCairnsKitPlugin::removePage(const std::shared_ptr<QJCairnsKitPlugin> &page)
{
    removeEntries(page.get());
}

std::optional<QJCairnsKitPlugin::PageList> QJCairnsKitPlugin::allPages()
{
    const auto &pages = registry();
    if (!pages)
        return std::nullopt;
    PageList list;
    list.reserve(pages->size());
    for (const auto &entry : *pages) {
        // Expired pages are skipped, but their entries stay until removeEntries runs.
        if (auto page = entry.link.lock())
            list.append(page);
    }
    return list;
}

// Identity ---------------------------------------------------------------------

QString QJCairnsKitPlugin::pageID() const
{
    return uniqueID();
}

QString QJCairnsKitPlugin::guid() const
{
    // Made on the first request and cached, so later calls answer the same guid.
    if (m_guid.isNull())
        m_guid = RMUUID::UUID().UUIDString();
    return m_guid;
}

std::shared_ptr<QJCairnsKitPlugin> QJCairnsKitPlugin::pageForWindow(const QObject *window)
{
    const auto pages = allPages();
    // A null window answers nullptr without a log line; a window matching no page is logged.
    if (!window || !pages)
        return nullptr;
    for (const auto &page : *pages) {
        if (page->cairnsDocumentWindow() == window)
            return page;
    }
    QJLog::log("pageForWindow", QStringLiteral("Could not find Cairns page for the front window."));
    return nullptr;
}

std::shared_ptr<QJCairnsKitPlugin> QJCairnsKitPlugin::mainPage()
{
    const auto pages = allPages();
    if (!pages) {
        QJLog::log("mainPage", QStringLiteral("Could not find Cairns main page, no pages could be found."));
        return nullptr;
    }
    if (pages->isEmpty()) {
        QJLog::log("mainPage", QStringLiteral("Could not find Cairns main page, zero pages could be found."));
        return nullptr;
    }
    // A page outside any window never counts as shown in the main window.
    if (const auto *factory = QJPageViews::factory()) {
        if (const QObject *mainWindow = factory->mainWindow()) {
            for (const auto &page : *pages) {
                // The first page whose window is the factory's main window wins.
                if (page->cairnsDocumentWindow() == mainWindow)
                    return page;
            }
        }
    }
    // Without a factory, a main window or a match, the earliest registered live page is answered.
    return pages->first();
}

std::shared_ptr<RWPage> QJCairnsKitPlugin::rwPage() const
{
    return RWPageForPlugin(this);
}

std::shared_ptr<RWDocument> QJCairnsKitPlugin::cairnsDocument() const
{
    try {
        // Only exceptions derived from std::exception become nullptr with a log line; any other
        // exception propagates.
        return document();
    } catch (const std::exception &exception) {
        QJLog::log("cairnsDocument",
                   QStringLiteral("cairns threw an exception when asking for the document.  %1")
                       .arg(QString::fromUtf8(exception.what())));
        return nullptr;
    }
}

QObject *QJCairnsKitPlugin::cairnsDocumentWindow() const
{
    // Reads m_views without asking the factory, so it answers nullptr until views() has been
    // called.
    return m_views ? m_views->cairnsDocumentWindow() : nullptr;
}

std::shared_ptr<QJUndoManager> QJCairnsKitPlugin::sharedUndoManager() const
{
    return undoManager();
}

QJIndexSet &QJCairnsKitPlugin::nidCache()
{
    // One set, shared by every page in the process.
    static QJIndexSet numbers;
    return numbers;
}

// Editing interface ------------------------------------------------------------

QJPageViews *QJCairnsKitPlugin::views()
{
    if (!m_viewsAsked) {
        // Marked before asking, so a missing factory or a null answer is never retried: later
        // calls get nullptr.
        m_viewsAsked = true;
        if (auto *factory = QJPageViews::factory())
            m_views = factory->viewsForPage(*this);
    }
    return m_views.get();
}

void QJCairnsKitPlugin::loadNib()
{
    if (auto *pageViews = views())
        pageViews->loadNib();
}

QObject *QJCairnsKitPlugin::userInteractionAndEditingView()
{
    auto *pageViews = views();
    return pageViews ? pageViews->userInteractionAndEditingView() : nullptr;
}

QObject *QJCairnsKitPlugin::optionsAndConfigurationView()
{
    auto *pageViews = views();
    return pageViews ? pageViews->optionsAndConfigurationView() : nullptr;
}

void QJCairnsKitPlugin::pluginWasSelected()
{
    if (auto *pageViews = views())
        pageViews->pluginWasSelected();
}

void QJCairnsKitPlugin::pluginWasDeselected()
{
    if (auto *pageViews = views())
        pageViews->pluginWasDeselected();
}

void QJCairnsKitPlugin::refreshInfo()
{
    if (auto *pageViews = views())
        pageViews->refreshInfo();
}

void QJCairnsKitPlugin::reloadCairnLibrary()
{
    // Without a node controller, no library state is touched.
    if (!nodeController())
        return;
    // The library's folders are read again: a block just saved is a new
    // folder, which a library made later would miss otherwise.
    LibController::clearFilteredPaths();
    QJSlice::reload();
    QJSlicesController::reload();
    if (auto *pageViews = views())
        pageViews->reloadLibraryPopover();
}

void QJCairnsKitPlugin::setInfoNeedsRelayout()
{
    if (auto *pageViews = views())
        pageViews->setInfoNeedsRelayout();
}

namespace {

std::shared_ptr<QJCairnsImageSaving> imageStoreOf(const std::shared_ptr<QJPreviewEditor> &editor)
{
    // A null editor or a null root gives no store; callers then answer an empty QUrl.
    const auto root = editor ? editor->root() : nullptr;
    return root ? root->sandwichController() : nullptr;
}

} // namespace

QUrl QJCairnsKitPlugin::addCustomImage(const QUrl &fileURL)
{
    const auto store = imageStoreOf(nodeController());
    return store ? store->addCustomImage(fileURL) : QUrl();
}

QUrl QJCairnsKitPlugin::urlForUrl(const QUrl &url) const
{
    const auto store = imageStoreOf(nodeController());
    return store ? store->urlForUrl(url) : QUrl();
}

void QJCairnsKitPlugin::checkPopoverFrames()
{
    if (auto *pageViews = views())
        pageViews->checkPopoverFrames();
}

void QJCairnsKitPlugin::setViewMode(uint mode)
{
    // The mode is applied only when the views hold a slide index.
    if (auto *pageViews = views(); pageViews && pageViews->viewModeSlideIndex())
        pageViews->setViewModeSlideIndex(mode);
}

void QJCairnsKitPlugin::updateViewMode()
{
    // Saved so that viewMode can answer it while no views hold a slide index.
    QJUserDefaults::standard().setObject(QStringLiteral("cairnsEditViewMode"), static_cast<qulonglong>(viewMode()));
    if (auto *pageViews = views())
        pageViews->stopEditingAndRedisplay();
}

uint QJCairnsKitPlugin::viewMode() const
{
    // The views' slide index comes first, then the stored default, then 2 when nothing was ever
    // stored.
    if (m_views) {
        if (const auto index = m_views->viewModeSlideIndex())
            return *index;
    }
    const QString key = QStringLiteral("cairnsEditViewMode");
    auto &defaults = QJUserDefaults::standard();
    if (!defaults.objectForKey(key).isValid())
        return 2;
    return static_cast<uint>(defaults.integerForKey(key));
}

// Export and publish paths -----------------------------------------------------

QString QJCairnsKitPlugin::tempFilesDirectory() const
{
    // A null answer is not cached, so the next call tries to make the folder again.
    if (m_tempFilesDirectory.isNull())
        m_tempFilesDirectory = RMFileUtilities::temporaryDirectoryWithTemplate(QStringLiteral("cairns-XXXXXX"));
    return m_tempFilesDirectory;
}

void QJCairnsKitPlugin::createFilesFolder()
{
    const QString folder = tempFilesDirectory();
    if (folder.isNull())
        return;
    // Refused before anything is created or emptied inside a caches folder.
    if (isCachePath(folder)) {
        QJLog::log("createFilesFolder", QStringLiteral("refused a folder inside a caches folder: %1").arg(folder));
        return;
    }
    // Failures to make or empty the folder are ignored: the export goes on with
    // what is there.
    std::error_code error;
    const fs::path path = toPath(folder);
    // symlink_status treats a link, even a dangling one, as existing, so nothing is created
    // through it.
    if (!fs::exists(fs::symlink_status(path, error)))
        fs::create_directories(path, error);
    std::vector<fs::path> entries;
    // Entries are collected first and removed afterwards, so removal cannot disturb the iteration;
    // an iteration error stops the collecting early.
    for (fs::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(entry->path());
    for (const auto &entry : entries)
        fs::remove_all(entry, error); // removes a link itself, never what it points to
}

QString QJCairnsKitPlugin::pagePath() const
{
    // The export parameters' location wins only when it is non-empty; otherwise the base plugin
    // answers.
    if (!m_eParams || !hasValue(m_eParams->location()))
        return QJPagePlugin::pagePath();
    return m_eParams->location();
}

QString QJCairnsKitPlugin::filesFolderName() const
{
    if (!m_eParams || !hasValue(m_eParams->filesFolderName()))
        return QJPagePlugin::filesFolderName();
    return m_eParams->filesFolderName();
}

QString QJCairnsKitPlugin::assetsFolderName() const
{
    if (!m_eParams)
        return QJPagePlugin::assetsFolderName();
    // A null resources folder name counts as not answered: nothing can be
    // appended to the shared path.
    const auto resources = m_eParams->resourcesFolderName();
    if (resources && !resources->isNull()) {
        // Example: plugin "a/b/rw_common/plugins/x" and theme "a/b/rw_common/themes/y" share "a",
        // "b" and "rw_common". "rw_common" is dropped, and resources "res" gives "a/b/res".
        const QStringList plugin = m_eParams->pluginCommonPath().split(QLatin1Char('/'));
        const QStringList theme = m_eParams->themeCommonPath().split(QLatin1Char('/'));
        QStringList shared;
        for (qsizetype i = 0; i < qMin(plugin.size(), theme.size()) && plugin.at(i) == theme.at(i); ++i)
            shared.append(plugin.at(i));
        if (!shared.isEmpty() && shared.last() == QLatin1String("rw_common"))
            shared.removeLast();
        shared.append(*resources);
        return shared.join(QLatin1Char('/'));
    }
    // Reached when the resources folder name is absent or null; an answered assets name is used
    // even when it is empty.
    if (const auto assets = m_eParams->assetsFolderName())
        return *assets;
    return QJPagePlugin::assetsFolderName();
}

QString QJCairnsKitPlugin::relativeDocRoot() const
{
    if (!m_eParams || !hasValue(m_eParams->location()))
        return QJPagePlugin::relativeDocRoot();
    // Empty components count: "a/b/" lies three levels down.
    return QStringLiteral("../").repeated(m_eParams->location().count(QLatin1Char('/')) + 1);
}

QString QJCairnsKitPlugin::relativeCommonFilesFolderName() const
{
    if (!m_eParams)
        return QJPagePlugin::relativeCommonFilesFolderName();
    // The fixed plugin folder is appended to the same root relativeDocRoot computes.
    return relativeDocRoot() + QStringLiteral("rw_common/plugins/cairns");
}

QString QJCairnsKitPlugin::commonFilesFolderName() const
{
    if (!m_eParams)
        return QJPagePlugin::commonFilesFolderName();
    // A null or empty plugin common path falls through to the files folder name.
    if (hasValue(m_eParams->pluginCommonPath()))
        return m_eParams->pluginCommonPath();
    // The "files" default does not apply here: null and "" are answered as given.
    return m_eParams->filesFolderName();
}

// Framework resources ----------------------------------------------------------

QString QJCairnsKitPlugin::cairnsBundle()
{
    const QString folder = QJStandardPaths::frameworkResourcesFolder();
    // Answers null when no folder is configured or the folder is not a directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QJLog::log("cairnsBundle", QStringLiteral("Could not locate the cairns bundle"));
        return QString();
    }
    return folder;
}

QString QJCairnsKitPlugin::previewCSSPath()
{
    return QJFrameworkResources::pathForResource(QStringLiteral("preview"), QStringLiteral("css"));
}

QString QJCairnsKitPlugin::publishCSSPath()
{
    return QJFrameworkResources::pathForResource(QStringLiteral("cairns"), QStringLiteral("css"));
}

QString QJCairnsKitPlugin::publishIECSSPath()
{
    return QJFrameworkResources::pathForResource(QStringLiteral("cairns_ie"), QStringLiteral("css"));
}

QString QJCairnsKitPlugin::publishCloudPhpPath()
{
    return QJFrameworkResources::pathForResource(QStringLiteral("cloud"), QStringLiteral("php"));
}

// Assets -----------------------------------------------------------------------

bool QJCairnsKitPlugin::isCachePath(const QString &path)
{
    // The text test catches any path naming "Library/Caches", even a relative one. The resolved
    // test keeps links and ".." from hiding the user's caches folder.
    if (path.contains(QLatin1String("Library/Caches")))
        return true;
    const QString caches = QJStandardPaths::userCachesFolder();
    return !caches.isEmpty() && isInside(resolvedPath(path), resolvedPath(caches));
}

void QJCairnsKitPlugin::exportAsset(const QString &source, const QString &destination)
{
    if (isCachePath(destination)) {
        QJLog::log("exportAsset", QStringLiteral("refused a destination inside a caches folder: %1").arg(destination));
        return;
    }
    const fs::path target = toPath(destination);
    std::error_code error;
    // symlink_status examines a link at the destination itself, not what it points to.
    const auto status = fs::symlink_status(target, error);
    if (fs::exists(status)) {
        // Only a plain file can be left in place: a link is replaced, never
        // written through.
        if (fs::is_regular_file(status) && sameContents(toPath(source), target))
            return;
        // remove_all takes away a link itself, or a whole folder standing at the destination.
        fs::remove_all(target, error);
    }
    linkAsset(source, destination);
}

void QJCairnsKitPlugin::linkAsset(const QString &source, const QString &destination)
{
    // The source may come from a block bundle: it is copied only when it is a
    // regular file within the asset limit, opened without blocking.
    QJBundleFile::Opened file = QJBundleFile::openPath(source, QJBundleFile::Use::Asset);
    // On failure the bundle's problem text is logged; when it has none, a missing file is assumed.
    if (!file.isOpen()) {
        QJLog::log("exportAsset", QStringLiteral("Failed to link an asset: %1").arg(destination));
        QJLog::line(file.problem.isEmpty() ? QStringLiteral("%1: no such file").arg(source) : file.problem);
        return;
    }
    // A new file only: whatever stands at the destination was removed, and a
    // link put there meanwhile is not written through.
    QFile target(destination);
    // NewOnly fails if anything appeared at the destination since the removal, so nothing is
    // written through a link placed there meanwhile.
    if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.copyTo(target, QJBundleFile::Use::Asset)
        && target.flush()) {
        target.close();
        return;
    }
    // Only a file this call created is removed, since isOpen is true only after a successful open.
    // A failed open leaves whatever stands there alone.
    const bool created = target.isOpen();
    target.close();
    if (created)
        target.remove();
    QJLog::log("exportAsset", QStringLiteral("Failed to link an asset: %1").arg(destination));
    QJLog::line(file.problem.isEmpty() ? target.errorString() : file.problem);
}

// Block update install queue ---------------------------------------------------

QStringList QJCairnsKitPlugin::slicesToBeInstalled()
{
    // Every update-queue call below forwards to the one shared scheduler, so it acts the same
    // whichever page makes it.
    return QJUpdateScheduler::shared()->slicesToBeInstalled();
}

QStringList QJCairnsKitPlugin::slicesToBeChecked()
{
    return QJUpdateScheduler::shared()->slicesToBeChecked();
}

std::shared_ptr<QJUpdater> QJCairnsKitPlugin::pluginUpdater()
{
    return QJUpdateScheduler::shared()->pluginUpdater();
}

bool QJCairnsKitPlugin::installing()
{
    return QJUpdateScheduler::shared()->installing();
}

void QJCairnsKitPlugin::updatePluginInBackground()
{
    QJUpdateScheduler::shared()->updatePluginInBackground();
}

void QJCairnsKitPlugin::doPluginUpdate()
{
    QJUpdateScheduler::shared()->doPluginUpdate();
}

void QJCairnsKitPlugin::checkSlices(bool force)
{
    QJUpdateScheduler::shared()->checkSlices(force);
}

void QJCairnsKitPlugin::installSlice(const std::shared_ptr<QJSlice> &slice)
{
    QJUpdateScheduler::shared()->installSlice(slice);
}

void QJCairnsKitPlugin::installSlices()
{
    QJUpdateScheduler::shared()->installSlices();
}

void QJCairnsKitPlugin::setNeedsCheck()
{
    QJUpdateScheduler::shared()->setNeedsCheck();
}

void QJCairnsKitPlugin::setNeedsCheckStart()
{
    QJUpdateScheduler::shared()->setNeedsCheckStart();
}

void QJCairnsKitPlugin::checkSlice()
{
    QJUpdateScheduler::shared()->checkSlice();
}

void QJCairnsKitPlugin::setNeedsInstall()
{
    QJUpdateScheduler::shared()->setNeedsInstall();
}

void QJCairnsKitPlugin::installSlice()
{
    QJUpdateScheduler::shared()->installSlice();
}

QString QJCairnsKitPlugin::pluginFeedURLString()
{
    return QJUpdateScheduler::shared()->pluginFeedURLString();
}

QString QJCairnsKitPlugin::updateFeedURLString(QJUpdater *updater)
{
    return QJUpdateScheduler::shared()->updateFeedURLString(updater);
}

QString QJCairnsKitPlugin::relaunchPathForUpdate(QJUpdater *updater)
{
    return QJUpdateScheduler::shared()->relaunchPathForUpdate(updater);
}

void QJCairnsKitPlugin::updateFeedDidLoad(QJUpdater *updater, const QList<QJUpdateItem> &items)
{
    QJUpdateScheduler::shared()->updateFeedDidLoad(updater, items);
}

void QJCairnsKitPlugin::updateDidFindNewVersion(QJUpdater *updater, const QJUpdateItem &item)
{
    QJUpdateScheduler::shared()->updateDidFindNewVersion(updater, item);
}

void QJCairnsKitPlugin::updateDidFindNothing(QJUpdater *updater)
{
    QJUpdateScheduler::shared()->updateDidFindNothing(updater);
}

void QJCairnsKitPlugin::updateWillInstall(QJUpdater *updater, const QJUpdateItem &item)
{
    QJUpdateScheduler::shared()->updateWillInstall(updater, item);
}

void QJCairnsKitPlugin::updateDidInstall(QJUpdater *updater, const QJUpdateItem &item)
{
    QJUpdateScheduler::shared()->updateDidInstall(updater, item);
}

void QJCairnsKitPlugin::updateDidFinish(QJUpdater *updater)
{
    QJUpdateScheduler::shared()->updateDidFinish(updater);
}

QString QJCairnsKitPlugin::pluginBundlePath()
{
    return QJStandardPaths::frameworkFolder();
}

// Developer tools ----------------------------------------------------------------

void QJCairnsKitPlugin::doOpenDevWindow()
{
    if (auto *pageViews = views())
        pageViews->doOpenDevWindow();
}

QString QJCairnsKitPlugin::cutDevLog(const QString &log, qsizetype max, qsizetype kept)
{
    // Example: a 10-character log with max 8 and kept 5 gives from = 5 and answers its last 5
    // characters.
    if (log.size() <= max)
        return log;
    qsizetype from = log.size() - kept;
    // A low surrogate at the cut would lose its high half: drop it as well.
    if (from > 0 && log.at(from).isLowSurrogate() && log.at(from - 1).isHighSurrogate())
        ++from;
    return log.mid(from);
}

void QJCairnsKitPlugin::doDevLog(const QString &text)
{
    // Only a null text is ignored; an empty text still adds a line.
    if (text.isNull())
        return;
    QJPageViews *pageViews = views();
    QJPlainTextView *logView = pageViews ? pageViews->debugLogView() : nullptr;
    if (!logView) {
        // Lines are held until a log view exists, and the first write that finds one flushes them
        // before the new text.
        m_debugLogBuffer.append(text).append(QLatin1Char('\n'));
        return;
    }
    QString log = logView->text();
    if (!m_debugLogBuffer.isEmpty()) {
        log.append(m_debugLogBuffer).append(QLatin1Char('\n'));
        m_debugLogBuffer = QString();
    }
    log.append(text).append(QLatin1Char('\n'));
    // The whole text is cut after each append, so the view keeps at most the newest part.
    logView->setText(cutDevLog(log));
    logView->scrollToEnd();
}

void QJCairnsKitPlugin::doDevLogOfAllPages(const QString &text)
{
    const auto pages = allPages();
    if (!pages)
        return;
    for (const auto &page : *pages) {
        // Pages without a log view buffer the text themselves.
        if (page)
            page->doDevLog(text);
    }
}

void QJCairnsKitPlugin::doDevLogClear()
{
    QJPageViews *pageViews = views();
    if (QJPlainTextView *logView = pageViews ? pageViews->debugLogView() : nullptr)
        logView->setText(QString());
}

void QJCairnsKitPlugin::doDebugDumpPreview()
{
    QJPageViews *pageViews = views();
    // A dump view is found only through non-null views, so pageViews is set here.
    if (QJPlainTextView *dumpView = pageViews ? pageViews->debugDumpView() : nullptr)
        dumpView->setText(pageViews->previewHTML());
}

void QJCairnsKitPlugin::doDebugDumpPlist()
{
    QJPageViews *pageViews = views();
    if (QJPlainTextView *dumpView = pageViews ? pageViews->debugDumpView() : nullptr)
        dumpView->setText(pageViews->plist());
}

void QJCairnsKitPlugin::doDevReloadLibrary()
{
    // The reload re-reads the page's blocks in the editor; without one there
    // is nothing to re-instantiate.
    if (!nodeController())
        return;
    if (auto *pageViews = views())
        pageViews->doDevReloadLibrary();
}

QString QJCairnsKitPlugin::helpURLString()
{
    // Text fixed when the framework was built; an empty one means no help address.
    return QString::fromUtf8(QJBundleInfo::helpURL);
}

void QJCairnsKitPlugin::doHelp()
{
    openHelpAddress(helpURLString());
}

bool QJCairnsKitPlugin::openHelpAddress(const QString &address)
{
    if (address.isEmpty()) {
        QJLog::log("doHelp", QStringLiteral("no help address was set when the framework was built"));
        return false;
    }
    // Answers whatever the opener reports; an empty address answers false without opening
    // anything.
    return QJURLOpener::open(QUrl(address));
}

void QJCairnsKitPlugin::reloadLibraryOfAllPages()
{
    const auto pages = allPages();
    if (!pages)
        return;
    for (const auto &page : *pages) {
        if (page)
            page->doDevReloadLibrary();
    }
}

void QJCairnsKitPlugin::reloadLibController(LibController &list)
{
    // The filtered paths are shared by every library, so clearing them affects every list, not
    // only this one.
    LibController::clearFilteredPaths();
    // Cleared before update so the list is built again from the folders.
    list.clear();
    list.update();
    if (const auto view = list.flexView())
        view->setNeedsRefresh(true);
}

void QJCairnsKitPlugin::reportFatalErrorWithSandwichLog(const QString &, const QString &)
{
}

std::shared_ptr<QJGlobalController> QJCairnsKitPlugin::globalController() const
{
    // Uses document() directly, so an exception from it is not caught here as it is in
    // cairnsDocument. A missing document answers nullptr.
    const auto host = document();
    return host ? QJGlobalController::controllerForDocument(host) : nullptr;
}
