#pragma once

#include <functional>

// What a grouped list's controller asks of the list view that shows it. The
// views belong to the editor; a list without a view, or a view that leaves a
// call unimplemented, does nothing.
class QJListView
{
public:
    virtual ~QJListView() = default;

    // Rebuilds the groups' views soon, coalescing requests when `coalesced`.
    virtual void setNeedsRefresh(bool coalesced) { (void)coalesced; }
    // Rebuilds the groups' views at once.
    virtual void refreshFast() {}
    // Shows no item selected; the list's own selection is unchanged.
    virtual void deselectAll() {}
    // Redraws every group's views, then their frames and the list's bounds
    // (after a change of tile layout).
    virtual void refreshGroupControllers() {}
    virtual void refreshFrames() {}
    virtual void refreshBounds() {}
    // Shows the first tile of the first group as selected.
    virtual void selectFirstTile() {}
    // Runs the changes inside one animation group of that duration.
    virtual void animate(double seconds, const std::function<void()> &changes)
    {
        (void)seconds;
        changes();
    }
};
