#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class QObject;
class QJCairnsKitPlugin;
class QJPlainTextView;

// The page object's view half, as the page model reaches it. The editor
// implements it and installs the factory; without a factory (publishing, model
// tests) a page has no views and every view operation of the page object does
// nothing. Main thread only.
class QJPageViews
{
public:
    virtual ~QJPageViews() = default;

    // Loads the page's editing interface once; later calls do nothing.
    virtual void loadNib() = 0;
    // The page editor view and the options view handed to the host (loading
    // the interface first).
    virtual QObject *userInteractionAndEditingView() = 0;
    virtual QObject *optionsAndConfigurationView() = 0;
    // The host's hooks for the page becoming and ceasing to be the shown one.
    virtual void pluginWasSelected() = 0;
    virtual void pluginWasDeselected() = 0;
    // The window that shows the page editor view; none before the interface
    // is loaded or while the view is in no window.
    virtual QObject *cairnsDocumentWindow() const = 0;
    // The view-mode switch's index; none while there is no switch.
    virtual std::optional<uint> viewModeSlideIndex() const = 0;
    virtual void setViewModeSlideIndex(uint mode) = 0;
    // Tells the page editor to stop editing, flush and redraw every node.
    virtual void stopEditingAndRedisplay() = 0;
    virtual void refreshInfo() = 0;
    // Lays the inspector's rows out again soon, coalesced with other requests.
    virtual void setInfoNeedsRelayout() {}
    // Fills the blocks popover's list again, when the popover was made.
    virtual void reloadLibraryPopover() {}
    // Re-places the page's open library popovers under their buttons.
    virtual void checkPopoverFrames() = 0;

    // The developer window (loaded with the interface): its log and dump
    // views, none before the interface is loaded.
    virtual QJPlainTextView *debugLogView() = 0;
    virtual QJPlainTextView *debugDumpView() = 0;
    // Makes the developer window key and brings it to the front.
    virtual void doOpenDevWindow() = 0;
    // The page editor's preview document and property-list dump; null without
    // a page editor.
    virtual QString previewHTML() const = 0;
    virtual QString plist() const = 0;
    // The full library reload of the page editor: the definitions and lists
    // re-read, the marked nodes and then every node re-instantiated, the
    // preview rebuilt. Nothing without a page editor.
    virtual void doDevReloadLibrary() = 0;

    // What the editor installs: a page's views and the application's main window.
    class Factory
    {
    public:
        virtual ~Factory() = default;
        virtual std::unique_ptr<QJPageViews> viewsForPage(QJCairnsKitPlugin &page) = 0;
        // The active window; none without one.
        virtual QObject *mainWindow() const = 0;
    };
    static Factory *factory();
    // Installs the factory; nullptr removes it. Pages made before keep theirs.
    static void setFactory(std::shared_ptr<Factory> factory);
};
