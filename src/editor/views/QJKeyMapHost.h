#pragma once

// The page object's operations the editor's shortcuts reach; the page editor
// controller forwards them, tests give a recording fake.
class QJKeyMapHost
{
public:
    virtual ~QJKeyMapHost() = default;

    // The library popovers: blocks, templates, media.
    virtual void doPopoverCairnsLibrary() = 0;
    virtual void doPopoverTemplatesLibrary() = 0;
    virtual void doPopoverMediaLibrary() = 0;
    // Re-reads the page's blocks (a developer tool).
    virtual void doDevReloadLibrary() = 0;
    // Shows or hides the side view.
    virtual void doToggleSideView() = 0;
    // The edit view mode 1, 2 or 3.
    virtual void setViewMode(unsigned mode) = 0;
};
