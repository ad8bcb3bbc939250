#pragma once

#include "host/RWTextViewPluginClient.h"
#include "nodes/QJPagePlugin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class LibController;
class QJIndexSet;
class QJPageViews;
class QJPreviewEditor;
class QJSlice;
class QJUndoManager;
class QJUpdater;
class QObject;
struct QJUpdateItem;
class RMSandwich;
class RWDocument;
class RWPage;
class RWExportParameters;

// The page object: what the host sees of one page of this plug-in type. It
// gives the page its identity, holds the values the loader sets for an export,
// and answers the export and publish paths that the page's nodes write. Its
// views and editor hooks belong to the editor layer.
//
// Pages are made by make<T>(), which runs the constructor and then the virtual
// init() step (registration), or by createWithSandwich<T>(), which does not
// register. A page removes itself from the registry when destroyed.
class QJCairnsKitPlugin : public RWTextViewPluginClient,
                         public QJPagePlugin,
                         public std::enable_shared_from_this<QJCairnsKitPlugin>
{
protected:
    struct Key
    {
        explicit Key() = default;
    };

public:
    using PageList = QList<std::shared_ptr<QJCairnsKitPlugin>>;

    template <class T = QJCairnsKitPlugin>
    static std::shared_ptr<T> make()
    {
        auto page = std::make_shared<T>(Key{});
        page->init();
        return page;
    }

    // A page for a document store; the store is not used and the page is not
    // registered.
    template <class T = QJCairnsKitPlugin>
    static std::shared_ptr<T> createWithSandwich(const std::shared_ptr<RMSandwich> &)
    {
        return std::make_shared<T>(Key{});
    }

    explicit QJCairnsKitPlugin(Key);
    ~QJCairnsKitPlugin() override;

    // The registry of open pages, in order of addition. Its entries do not own
    // their pages. Main thread only.
    static void addPage(const std::shared_ptr<QJCairnsKitPlugin> &page);
    // Removes every occurrence; nothing before the first add.
    static void removePage(const std::shared_ptr<QJCairnsKitPlugin> &page);
    // None before the first add.
    static std::optional<PageList> allPages();

    // Identity.
    QString pageID() const override;
    // A new id on first request, kept for the page's life.
    QString guid() const override;
    QString versionString() const override { return QStringLiteral(""); }
    std::shared_ptr<RWPage> hostPage() const override { return RWTextViewPluginClient::hostPage(); }

    // The first registered page shown in that very window; none for a null
    // window (silently) or when no page matches (logged).
    static std::shared_ptr<QJCairnsKitPlugin> pageForWindow(const QObject *window);
    // The first registered page shown in the application's main window, else
    // the first registered page; none (logged) without pages.
    static std::shared_ptr<QJCairnsKitPlugin> mainPage();
    std::shared_ptr<RWPage> rwPage() const;
    // The host document; none without one, or when asking for it throws (logged).
    std::shared_ptr<RWDocument> cairnsDocument() const;
    // The window of the page editor view; none before the interface is loaded.
    QObject *cairnsDocumentWindow() const;
    std::shared_ptr<QJUndoManager> sharedUndoManager() const;
    // The page objects' own class-wide node-number set. Main thread only.
    static QJIndexSet &nidCache();

    // The page's editing interface. Each operation hands on to the editor's
    // view half and does nothing for a page without one.
    void loadNib();
    QObject *userInteractionAndEditingView();
    QObject *optionsAndConfigurationView();
    void pluginWasSelected();
    void pluginWasDeselected();
    void refreshInfo();
    // After a block was saved to the library: drops the definition cache and
    // the shared block list and fills the blocks popover again; nothing
    // without a page editor.
    void reloadCairnLibrary();
    // Re-places the visible library popovers after the editor area changed
    // size. Virtual so that a page can be watched doing it.
    virtual void checkPopoverFrames();
    // The view half; made by the installed factory on first request, none
    // without a factory.
    QJPageViews *views();

    // The edit view mode (1, 2 or 3): the view-mode switch's index when there
    // is a switch, else the user default cairnsEditViewMode, else 2.
    uint viewMode() const override;
    // Sets the switch's index (the switch then calls updateViewMode); without
    // the switch this does nothing.
    void setViewMode(uint mode);
    // Stores the mode as the default, then the page editor stops editing,
    // flushes and redraws every node.
    void updateViewMode();

    // The page editor; none until an editor attaches. Not owned.
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return m_nodeController.lock(); }
    void setNodeController(const std::shared_ptr<QJPreviewEditor> &controller) { m_nodeController = controller; }
    bool hasDocument() const override { return document() != nullptr; }
    // The document's global property store; none (silently) without a document.
    std::shared_ptr<QJGlobalController> globalController() const override;
    void broadcastPluginChanged() override { RWTextViewPluginClient::broadcastPluginChanged(); }
    // Answered by the image store of the edited page root; none while the
    // page is not edited or its root has no store.
    QUrl addCustomImage(const QUrl &fileURL) override;
    QUrl urlForUrl(const QUrl &url) const override;
    void setInfoNeedsRelayout() override;

    // Values the loader sets for each export; nothing inside the framework sets them.
    std::shared_ptr<RWExportParameters> eParams() const { return m_eParams; }
    void setEParams(const std::shared_ptr<RWExportParameters> &params) { m_eParams = params; }
    std::optional<QVariantMap> exportParams() const override { return m_exportParams; }
    void setExportParams(const std::optional<QVariantMap> &params) { m_exportParams = params; }
    QString contentHTMLString() const { return m_contentHTMLString; }
    void setContentHTMLString(const QString &html) { m_contentHTMLString = html; }

    // Export and publish paths, from the export parameters last set.
    // The page's temporary files folder, made on first request under the system
    // temporary folder (TMPDIR) and kept for the page's life; none when it
    // cannot be made (asked again next time).
    QString tempFilesDirectory() const override;
    // Empties the temporary files folder for an export (making it when missing).
    // Links inside are removed, never followed; a folder inside a caches folder
    // is left alone.
    void createFilesFolder();
    QString pagePath() const override;
    QString filesFolderName() const override;
    QString assetsFolderName() const override;
    QString relativeDocRoot() const override;
    QString relativeCommonFilesFolderName() const override;
    QString commonFilesFolderName() const override;

    // The framework's resource folder; none (with a log line) when missing.
    static QString cairnsBundle();
    // Framework style sheets and scripts; none while the resource is missing.
    static QString previewCSSPath();
    static QString publishCSSPath();
    static QString publishIECSSPath();
    static QString publishCloudPhpPath();

    // Copies one asset file to a destination whose folder exists. An identical
    // file already there is left untouched; anything else there is replaced.
    // A destination inside a caches folder is never written.
    static void exportAsset(const QString &source, const QString &destination);
    // The copy step of exportAsset; failures are logged.
    static void linkAsset(const QString &source, const QString &destination);

    // Updates of the plug-in and of the blocks. The state is class-wide and
    // every operation forwards to the process's QJUpdateScheduler, which is
    // the delegate of the updaters it starts.
    //
    // The install queue: the uids of the block types whose updates wait to be
    // installed (a uid may occur more than once). A copy; the update lock is
    // held only to copy it, so the block library may read it under its lock.
    static QStringList slicesToBeInstalled();
    static QStringList slicesToBeChecked();
    static std::shared_ptr<QJUpdater> pluginUpdater();
    static bool installing();
    static void updatePluginInBackground();
    static void doPluginUpdate();
    static void checkSlices(bool force = false);
    static void installSlice(const std::shared_ptr<QJSlice> &slice);
    static void installSlices();
    static void setNeedsCheck();
    static void setNeedsCheckStart();
    static void checkSlice();
    static void setNeedsInstall();
    static void installSlice();
    static QString pluginFeedURLString();
    static QString updateFeedURLString(QJUpdater *updater);
    static QString relaunchPathForUpdate(QJUpdater *updater);
    static void updateFeedDidLoad(QJUpdater *updater, const QList<QJUpdateItem> &items);
    static void updateDidFindNewVersion(QJUpdater *updater, const QJUpdateItem &item);
    static void updateDidFindNothing(QJUpdater *updater);
    static void updateWillInstall(QJUpdater *updater, const QJUpdateItem &item);
    static void updateDidInstall(QJUpdater *updater, const QJUpdateItem &item);
    static void updateDidFinish(QJUpdater *updater);
    // The folder the framework was loaded from: the plug-in bundle.
    static QString pluginBundlePath();

    // Developer tools. Each view operation hands on to the view half and does
    // nothing for a page without one.
    void doOpenDevWindow();
    // Appends one line to the developer log. A null text does nothing; before
    // the log view exists lines gather in debugLogBuffer(), which the next
    // line after it exists empties into the view (followed by a line break).
    // Past maxDevLogLength the log keeps its last keptDevLogLength UTF-16
    // units, less one where the cut would split a surrogate pair.
    void doDevLog(const QString &text);
    // Logs the line on every registered page (the update service's progress,
    // which belongs to no page). Main thread.
    static void doDevLogOfAllPages(const QString &text);
    // The lines logged before the log view existed; null when none wait.
    QString debugLogBuffer() const { return m_debugLogBuffer; }
    void doDevLogClear();
    // The dump area shows the preview document, or the property-list dump.
    void doDebugDumpPreview();
    void doDebugDumpPlist();
    // The full reload of the library and the page's blocks; nothing without
    // a page editor.
    void doDevReloadLibrary();
    static void reloadLibraryOfAllPages();
    // Reloads one library list: the cached bundle paths dropped, the list
    // emptied and filled again, and its view asked for a rebuild.
    static void reloadLibController(LibController &list);
    void doDevInfoDump() {}
    void doDevConnect() {}
    // Opens the help address, the build setting QJ_HELP_URL (empty by
    // default), in the browser.
    void doHelp();
    static QString helpURLString();
    // Hands an http or https address to the URL opener; an empty address or
    // another scheme is logged and answers false.
    static bool openHelpAddress(const QString &address);
    static constexpr qsizetype maxDevLogLength = 100000;
    static constexpr qsizetype keptDevLogLength = 80000;
    // The last `kept` units of a log over `max` units (the whole log
    // otherwise), never starting inside a surrogate pair.
    static QString cutDevLog(const QString &log, qsizetype max = maxDevLogLength, qsizetype kept = keptDevLogLength);

    // Where the document store reports a fatal condition with its log. It does
    // nothing: the store's log already holds the details.
    static void reportFatalErrorWithSandwichLog(const QString &log, const QString &message);

protected:
    // Registers the page, on the main thread.
    virtual void init();

private:
    // True for a path that must never be created, emptied or written: one
    // holding "Library/Caches", or one inside the user caches folder.
    static bool isCachePath(const QString &path);

    std::unique_ptr<QJPageViews> m_views;
    bool m_viewsAsked = false;
    std::weak_ptr<QJPreviewEditor> m_nodeController;
    std::shared_ptr<RWExportParameters> m_eParams;
    std::optional<QVariantMap> m_exportParams;
    QString m_contentHTMLString;
    mutable QString m_guid;
    mutable QString m_tempFilesDirectory;
    QString m_debugLogBuffer;
};
