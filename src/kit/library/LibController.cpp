/*
 * Finds the block bundles on disk and fills library lists from them. Bundle paths come from the
 * two library folders plus the extra folders and bundles, are expanded to nested bundles by
 * addFilteredPath, and are cached class-wide until an extra-folder change clears them. update
 * turns those paths into items for the list's type, skipping repeated uids, then refreshes the
 * view and selects the first item. A per-list uid index is dropped and a process-wide counter
 * raised on every change of arranged items, and a selection observer posts a notification naming
 * the first selected item.
 */
#include "kit/library/LibController.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJStandardPaths.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "kit/library/QJLibraryLock.h"
#include "kit/library/QJMediaSlice.h"
#include "kit/library/QJSlicesController.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>

namespace {

// Class-wide state, guarded by the library lock.
struct LibraryState
{
    // Empty until first requested; cleared by clearFilteredPaths whenever the extra folders or
    // bundles change.
    std::optional<QStringList> filteredPaths;
    // Empty until setImages or addImagePath sets it; only media lists read it.
    std::optional<QStringList> imagePaths;
    QStringList extraFolders;
    QStringList extraBundles;
    // Set before loading starts, so only the first call to preloadSlices loads anything.
    bool preloaded = false;
};

LibraryState &state()
{
    // A function-local static, built on first use whatever order other files' statics are made in.
    static LibraryState shared;
    return shared;
}

std::atomic<quint64> &changes()
{
    static std::atomic<quint64> count{0};
    return count;
}

// Names in code-point order: UTF-16 order, except that surrogates (code points
// above U+FFFF) sort after U+E000-U+FFFF, as their code points do.
bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Moves surrogates D800-DFFF up by 0x2000 to F800-FFFF and E000-FFFF down by 0x800 to
        // D800-F7FF: U+E000 becomes D800 and the high surrogate D83D becomes F83D, so a character
        // above U+FFFF sorts after U+E000 at the same place.
        const auto lift = [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF ? char16_t(c + 0x2000) : char16_t(c >= 0xE000 ? c - 0x800 : c); };
        return lift(x) < lift(y);
    }
    // When one name is a prefix of the other, the shorter sorts first.
    return a.size() < b.size();
}

// The entries of a folder, every kind, hidden ones too, sorted by name.
QFileInfoList sortedEntries(const QString &folder)
{
    // NoSort, since the order is set below by code point instead.
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::NoSort);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return codePointLess(a.fileName(), b.fileName()); });
    return entries;
}

// Every path below the folder at every depth, relative to it, depth first.
// Symbolic links are listed but never entered, so a loop ends.
void appendSubpaths(const QString &folder, const QString &prefix, QStringList &subpaths)
{
    for (const QFileInfo &entry : sortedEntries(folder)) {
        const QString relative = prefix.isEmpty() ? entry.fileName() : prefix + QLatin1Char('/') + entry.fileName();
        subpaths << relative;
        // Listing a link without entering it keeps a link to a parent folder from recursing
        // forever.
        if (entry.isDir() && !entry.isSymLink())
            appendSubpaths(entry.filePath(), relative, subpaths);
    }
}

QString madeFolder(const QString &path)
{
    // Lets the static folder paths make each folder the first time its path is computed.
    LibController::makePath(path);
    return path;
}

bool isLibraryBundle(const QString &path)
{
    return NSString::pathExtension(path) == LibController::extension();
}

} // namespace

LibController::LibController() = default;
LibController::~LibController() = default;

// Folders -----------------------------------------------------------------------

QString LibController::frameworkLibraryPath()
{
    return NSString::stringByAppendingPathComponent(QJStandardPaths::frameworkResourcesFolder(),
                                                    QStringLiteral("cairns"));
}

QString LibController::rwPath()
{
    // The path is standardized and the folder made once, on first call; a folder deleted later is
    // not made again.
    static const QString path = madeFolder(NSString::stringByStandardizingPath(QJStandardPaths::hostSupportFolder()));
    return path;
}

QString LibController::libPath()
{
    // Goes through rwPath, so the first call makes the host support folder too.
    static const QString path =
        madeFolder(NSString::stringByStandardizingPath(NSString::stringByAppendingPathComponent(rwPath(), QStringLiteral("Cairns"))));
    return path;
}

QString LibController::imagesPath()
{
    static const QString path =
        madeFolder(NSString::stringByStandardizingPath(NSString::stringByAppendingPathComponent(libPath(), QStringLiteral("Images"))));
    return path;
}

void LibController::makePath(const QString &folder)
{
    // An existing file of that name counts as present.
    if (QFileInfo::exists(folder))
        return;
    // mkpath's result is not used; the existence check below decides whether to log.
    QDir().mkpath(folder);
    if (!QFileInfo::exists(folder))
        QJLog::line(QStringLiteral("Couldn't create folder: %1").arg(0));
}

// Finding bundles ---------------------------------------------------------------

QStringList LibController::pathsInDirectory(const QString &folder)
{
    // Each entry is joined to the standardized folder and standardized again; a missing folder
    // lists nothing.
    const QString standardized = NSString::stringByStandardizingPath(folder);
    QStringList paths;
    for (const QFileInfo &entry : sortedEntries(standardized))
        paths << NSString::stringByStandardizingPath(NSString::stringByAppendingPathComponent(standardized, entry.fileName()));
    return paths;
}

QStringList LibController::libPaths()
{
    QStringList folders{frameworkLibraryPath(), libPath()};
    QStringList bundles;
    {
        // Only the extras are copied under the lock; the folders are listed after it is released.
        QJLibraryLock lock;
        folders << state().extraFolders;
        bundles = state().extraBundles;
    }
    QStringList paths;
    for (const QString &folder : folders)
        paths << pathsInDirectory(folder);
    return paths << bundles;
}

void LibController::addFilteredPath(const QString &path, const QString &parent, QStringList &list)
{
    // Only paths with the bundle extension are kept, both at the top and among the subpaths below.
    if (!isLibraryBundle(path))
        return;
    // A nested call: the path is relative to its enclosing bundle, so it is joined to it and not
    // scanned again, as appendSubpaths already reached every depth.
    if (!parent.isNull()) {
        list << NSString::stringByAppendingPathComponent(parent, path);
        return;
    }
    list << path;
    QStringList subpaths;
    appendSubpaths(path, QString(), subpaths);
    // Example: a.cairn holding notes.txt and b.cairn gives a.cairn then a.cairn/b.cairn; a bundle
    // with fewer than two paths at any depth below it adds only itself.
    if (subpaths.size() < 2)
        return;
    for (const QString &subpath : subpaths)
        addFilteredPath(subpath, path, list);
}

QStringList LibController::filteredPaths()
{
    // The library lock is recursive, so libPaths can take it again inside this call.
    QJLibraryLock lock;
    if (!state().filteredPaths) {
        QStringList list;
        for (const QString &path : libPaths())
            addFilteredPath(path, QString(), list);
        // An empty result is cached too, so an empty library is not scanned again until
        // clearFilteredPaths.
        state().filteredPaths = list;
    }
    return *state().filteredPaths;
}

void LibController::clearFilteredPaths()
{
    QJLibraryLock lock;
    state().filteredPaths.reset();
}

void LibController::preloadSlices()
{
    QStringList paths;
    {
        QJLibraryLock lock;
        if (state().preloaded)
            return;
        state().preloaded = true;
        // filteredPaths takes the recursive lock again here; the loading below runs unlocked.
        paths = filteredPaths();
    }
    // Outside the lock: the definitions cache what they read.
    for (const QString &path : std::as_const(paths)) {
        if (!isLibraryBundle(path))
            continue;
        if (const auto slice = QJSlice::sliceWithPath(path)) {
            // Only the calls' effects matter; the returned paths are discarded.
            slice->imagePath58();
            slice->imagePath50();
        }
    }
}

// Extra folders ------------------------------------------------------------------

int LibController::addItemsInFolder(const QString &folder)
{
    const QString standardized = NSString::stringByStandardizingPath(folder);
    {
        QJLibraryLock lock;
        // A folder named twice, after standardizing, is stored once.
        if (!state().extraFolders.contains(standardized))
            state().extraFolders << standardized;
    }
    // Dropping the cached paths before reloading lets the shared list see the new folder.
    clearFilteredPaths();
    QJSlicesController::reload();
    int count = 0;
    // Counts only bundles directly in the folder, not nested ones, whose definition loads with a
    // non-empty uid.
    for (const QString &path : pathsInDirectory(standardized)) {
        const auto slice = isLibraryBundle(path) ? QJSlice::sliceWithPath(path) : nullptr;
        if (slice && !slice->uid().isEmpty())
            ++count;
    }
    return count;
}

void LibController::addItem(const std::shared_ptr<QJSlice> &slice)
{
    if (!slice)
        return;
    {
        QJLibraryLock lock;
        state().extraBundles << slice->path();
    }
    clearFilteredPaths();
    QJSlicesController::reload();
}

void LibController::removeAllItems()
{
    {
        QJLibraryLock lock;
        state().extraFolders.clear();
        state().extraBundles.clear();
    }
    clearFilteredPaths();
    QJSlicesController::reload();
}

QStringList LibController::extraFolders()
{
    QJLibraryLock lock;
    return state().extraFolders;
}

// Lookup ---------------------------------------------------------------------------

LibController::Item LibController::itemForUid(const QVariant &uid)
{
    Q_UNUSED(uid);
    return nullptr;
}

LibController::Item LibController::arrangedItemForUid(const QString &uid) const
{
    // A null uid finds nothing; an empty one is looked up like any other.
    if (uid.isNull())
        return nullptr;
    QJLibraryLock lock;
    // QHash::value answers null for an unknown uid.
    return uidIndex().value(uid);
}

QStringList LibController::arrangedUids() const
{
    QJLibraryLock lock;
    QStringList uids = uidIndex().keys();
    uids.sort();
    return uids;
}

quint64 LibController::changeCount()
{
    // Acquire pairs with the increment, so a reader seeing a new count also sees the writes made
    // before it.
    return changes().load(std::memory_order_acquire);
}

void LibController::countChange()
{
    changes().fetch_add(1, std::memory_order_acq_rel);
}

const QHash<QString, LibController::Item> &LibController::uidIndex() const
{
    // The shared list is read from any thread; the index is built under the
    // lock, which the caller holds.
    if (!m_uidIndex) {
        QHash<QString, Item> index;
        // Keeps the first item for each uid in arranged order and skips null uids, so a later
        // duplicate never replaces an earlier one.
        for (const Item &item : arrangedObjects()) {
            const QString itemUid = item->uid();
            if (!itemUid.isNull() && !index.contains(itemUid))
                index.insert(itemUid, item);
        }
        m_uidIndex = std::move(index);
    }
    return *m_uidIndex;
}

// Filling --------------------------------------------------------------------------

void LibController::update()
{
    // Media lists also take the page's image paths; template and media lists skip the log line.
    const bool media = m_libType == QLatin1String("media");
    if (m_libType != QLatin1String("template") && !media)
        QJLog::line(QStringLiteral("Updating the Cairns Library"));
    QStringList paths = filteredPaths();
    if (media) {
        QJLibraryLock lock;
        if (state().imagePaths)
            paths << *state().imagePaths;
    }
    // Clears any search filter, which also drops the groups and asks the view for a coalesced
    // refresh.
    setFilterPredicate(nullptr);

    // Seeded from the items already listed, so a repeated update adds only items whose uids are
    // new or null.
    QSet<QString> uids;
    for (const Item &item : arrangedObjects()) {
        const QString uid = item->uid();
        if (!uid.isNull())
            uids.insert(uid);
    }
    for (const QString &path : std::as_const(paths))
        addItemsForPath(path, uids);

    // The observer is added on the first update only, so each selection change posts one
    // notification.
    if (!m_observesSelection) {
        m_observesSelection = true;
        addObserver(QStringLiteral("selection"), [this](const QString &keyPath) { observeValueForKeyPath(keyPath); });
    }
    const auto view = flexView();
    if (view)
        view->refreshFast();
    // Selects index 0 only when something is listed.
    if (!arrangedObjects().isEmpty()) {
        setSelectionIndex(0);
        if (view)
            view->selectFirstTile();
    }
}

void LibController::addItemsForPath(const QString &path, QSet<QString> &uids)
{
    const bool bundle = isLibraryBundle(path);
    const Item definition = bundle ? QJSlice::sliceWithPath(path) : nullptr;
    if (m_libType == QLatin1String("media")) {
        const auto entries = definition ? definition->media() : std::nullopt;
        // A bundle without media entries adds nothing; a path that is no bundle, such as an image
        // path, becomes one item in the group "page".
        if (!entries) {
            if (!bundle)
                addObject(QJMediaSlice::mediaSliceWithPath(path, QStringLiteral("page")));
            return;
        }
        for (const QVariant &entry : *entries) {
            const QVariantMap dictionary = entry.toMap();
            const QVariant fileName = dictionary.value(QStringLiteral("fileName"));
            // The key fileName is used when present, else filename; a missing or empty name is
            // skipped.
            const QString file = (fileName.isValid() ? fileName : dictionary.value(QStringLiteral("filename"))).toString();
            // The resolver keeps names inside the bundle's resources.
            const QString resource = file.isEmpty() ? QString() : definition->filePathForFile(file);
            if (!resource.isNull() && QFileInfo::exists(resource))
                addObject(QJMediaSlice::mediaSliceWithPath(resource, dictionary.value(QStringLiteral("group")).toString()));
        }
        return;
    }
    // A folder without a readable definition is no block type.
    if (!definition || !definition->info() || !definition->usable())
        return;
    const QString type = definition->type();
    // A list with no type takes every type; a cairn list also takes userCairn definitions.
    const bool wanted = m_libType.isNull() || m_libType == type
                        || (m_libType == QLatin1String("cairn") && type == QLatin1String("userCairn"));
    if (!wanted)
        return;
    const QString uid = definition->uid();
    // The first bundle with a uid wins, in path order; definitions without a uid are never treated
    // as duplicates.
    if (!uid.isNull()) {
        if (uids.contains(uid))
            return;
        uids.insert(uid);
    }
    addObject(definition);
}

void LibController::clear()
{
    removeAllObjects();
    // Groups are dropped here because this class's observer ignores changes of arranged objects.
    setFoundGroups(std::nullopt);
}

void LibController::setFilterPredicate(Filter filter)
{
    QJArrayController::setFilterPredicate(std::move(filter));
    // The filter changes which items are arranged, so the cached groups are rebuilt on the next
    // request.
    setFoundGroups(std::nullopt);
    if (const auto view = flexView())
        view->setNeedsRefresh(true);
}

LibController::Filter LibController::titleContains(const QString &text)
{
    // An empty text matches every title.
    return [text](const Item &item) { return item->title().contains(text, Qt::CaseInsensitive); };
}

void LibController::setImages(const std::optional<QList<QUrl>> &files)
{
    {
        QJLibraryLock lock;
        QStringList paths;
        // No files gives an empty list, not none, so a media update adds no images.
        for (const QUrl &file : files.value_or(QList<QUrl>()))
            paths << file.toLocalFile();
        state().imagePaths = paths;
    }
    // Emptied first because media items are never checked for duplicates and update would add them
    // again.
    clear();
    update();
}

void LibController::addImagePath(const QString &path)
{
    // Stores the path only; a list shows it at its next update.
    if (path.isNull())
        return;
    QJLibraryLock lock;
    if (!state().imagePaths)
        state().imagePaths = QStringList();
    *state().imagePaths << path;
}

// Selection -------------------------------------------------------------------------

LibController::Item LibController::firstSelectedObject() const
{
    const QList<Item> selected = selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

void LibController::deselectAll()
{
    if (const auto view = flexView())
        view->deselectAll();
}

void LibController::selectObject(const Item &item)
{
    const Item first = firstSelectedObject();
    // An item matching the first selected one, by pointer or isEqual, leaves the selection and its
    // notification alone.
    if (item && first && (item == first || item->isEqual(*first)))
        return;
    deselectAll();
    setSelectedObjects({item});
}

void LibController::observeValueForKeyPath(const QString &keyPath)
{
    if (keyPath != QLatin1String("selection"))
        return;
    const Item first = firstSelectedObject();
    // The first selected item, possibly null, is both the sender and the "object" entry.
    QJNotificationCenter::defaultCenter().post(selectionChangedNotification(), first.get(),
                                               {{QStringLiteral("object"), QVariant::fromValue(first)}});
}

void LibController::didChangeValueForKey(const QString &keyPath)
{
    if (keyPath == QLatin1String("arrangedObjects")) {
        QJLibraryLock lock;
        // Reset under the lock lookups build it under, and counted before the base class tells
        // observers, so they see the drop.
        m_uidIndex.reset();
        countChange();
    }
    QJGroupedArrayController::didChangeValueForKey(keyPath);
}

// Grouping ----------------------------------------------------------------------------

std::optional<bool> LibController::hiddenOfItem(const Item &item) const
{
    return item->hidden();
}

QVariant LibController::groupOfItem(const Item &item) const
{
    const QString group = item->group();
    // A null group becomes an invalid value, which forGroup places in the default group; an empty
    // group stays text and titles a group "".
    return group.isNull() ? QVariant() : QVariant(group);
}
