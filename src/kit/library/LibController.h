#pragma once

#include "kit/flexlist/QJGroupedArrayController.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QJListView;
class QJSlice;

// The block library: every block bundle ("*.cairn") found in the framework's
// library folder, the user's library folder and the extra folders the host
// program names, and one grouped list of its items filtered by a library type.
//
// Class-wide state (the cached bundle paths, the page's image paths, the extra
// folders, the shared list of QJSlicesController) is guarded by the library
// lock, which is recursive because filling a list asks for the cached paths.
// Lock order: the library lock, then the definition cache lock, then a
// definition's own lock. A list itself, its view and its actions belong to the
// main thread; only the shared list is filled elsewhere, under the lock.
class LibController : public QJGroupedArrayController<std::shared_ptr<QJSlice>>
{
public:
    using Item = std::shared_ptr<QJSlice>;

    LibController();
    ~LibController() override;
    LibController(const LibController &) = delete;
    LibController &operator=(const LibController &) = delete;

    static QString extension() { return QStringLiteral("cairn"); }

    // Folders. The host support, user library and images folders are computed
    // once per process and made on disk when missing.
    static QString frameworkLibraryPath();
    static QString rwPath();
    static QString libPath();
    static QString imagesPath();
    // Makes the folder with its parents when nothing is at the path.
    static void makePath(const QString &folder);

    // Finding bundles. Listings are sorted by name in code-point order, and
    // symbolic links inside a bundle are never followed.
    static QStringList pathsInDirectory(const QString &folder);
    // The framework library, the user library, then each extra folder, then
    // each extra bundle.
    static QStringList libPaths();
    static void addFilteredPath(const QString &path, const QString &parent, QStringList &list);
    // A copy of the cached bundle paths, found on first use.
    static QStringList filteredPaths();
    static void clearFilteredPaths();
    // Once per process: reads every bundle's definition and icon paths.
    static void preloadSlices();

    // Extra library folders and bundles (the host program's library options).
    // Their blocks come after both library folders, so an earlier uid still
    // wins, and they are never uninstallable. Each change drops the cached
    // paths and the shared list. addItemsInFolder answers the number of
    // bundles with a uid directly inside the folder.
    static int addItemsInFolder(const QString &folder);
    static void addItem(const std::shared_ptr<QJSlice> &slice);
    static void removeAllItems();
    static QStringList extraFolders();

    // Lookup. The base class has no shared list, so it finds nothing.
    static std::shared_ptr<LibController> sharedLibController() { return nullptr; }
    static Item itemForUid(const QVariant &uid);
    // The first arranged item with that uid; items without a uid are passed over.
    Item arrangedItemForUid(const QString &uid) const;
    // The uids of the arranged items, sorted (the names a mistyped uid is
    // compared with).
    QStringList arrangedUids() const;
    static void reload() {}
    // Counts every change of a list's items and every drop of the shared list:
    // a lookup kept from before a change is looked up again.
    static quint64 changeCount();

    // Filling and selection.
    QString libType() const { return m_libType; }
    // Only stores the type: the list's owner calls update itself.
    void setLibType(const QString &type) { m_libType = type; }
    std::shared_ptr<QJListView> flexView() const { return m_flexView.lock(); }
    void setFlexView(const std::shared_ptr<QJListView> &view) { m_flexView = view; }

    void update();
    // Removes every item, not only the filtered ones, and drops the groups.
    void clear();
    void setFilterPredicate(Filter filter);
    // The library search: the title contains the text, ignoring case.
    static Filter titleContains(const QString &text);
    // Replaces the page's image paths with those of the addresses, then empties
    // and fills this list again (media items have no duplicate test).
    void setImages(const std::optional<QList<QUrl>> &files);
    static void addImagePath(const QString &path);

    Item firstSelectedObject() const;
    void deselectAll();
    void selectObject(const Item &item);
    const GroupList &flexGroups() { return groups(); }

    // The notification posted with the newly first selected item.
    static QString selectionChangedNotification() { return QStringLiteral("QJSliceListSelectionChanged"); }

protected:
    std::optional<bool> hiddenOfItem(const Item &item) const override;
    QVariant groupOfItem(const Item &item) const override;
    // Posts the selection notification; other changes are ignored (the groups
    // are dropped by clear and by a filter change).
    void observeValueForKeyPath(const QString &keyPath) override;
    void didChangeValueForKey(const QString &keyPath) override;
    // Adds one bundle's items for this list's type; `uids` holds the uids
    // already listed.
    void addItemsForPath(const QString &path, QSet<QString> &uids);
    static void countChange();

private:
    QString m_libType;
    std::weak_ptr<QJListView> m_flexView;
    bool m_observesSelection = false;
    // First arranged item by uid, rebuilt on the first lookup after a change.
    mutable std::optional<QHash<QString, Item>> m_uidIndex;
    // The index, built when missing; the caller holds the library lock.
    const QHash<QString, Item> &uidIndex() const;
};
