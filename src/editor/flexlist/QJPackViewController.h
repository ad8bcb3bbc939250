#pragma once

#include "editor/flexlist/QJPackLayout.h"
#include "editor/flexlist/QJViewController.h"
#include "foundation/QJNotificationCenter.h"

#include <vector>

class QJFlexViewDelegate;
class QJGroupViewController;

// The represented object of a pack: a marker with nothing in it.
struct QJPack
{
};

// The items of one group laid out in 1 to 4 columns. Item controllers are
// reused by the identity of their items across rebuilds. Every pack watches
// the library lists' selection notification and marks the tile of the
// selected item, so exactly one tile of all packs shows selected.
class QJPackViewController : public QJViewController
{
public:
    static constexpr int newItemHeight = 1;

    QJGroupViewController *delegate() const { return m_delegate; }
    void setDelegate(QJGroupViewController *group) { m_delegate = group; }
    std::shared_ptr<QJFlexViewDelegate> uiDelegate() const { return m_uiDelegate.lock(); }
    void setUiDelegate(std::weak_ptr<QJFlexViewDelegate> delegate) { m_uiDelegate = std::move(delegate); }

    const std::vector<std::unique_ptr<QJViewController>> &items() const { return m_items; }
    QJViewController *itemForIndex(int index) const;
    QJViewController *itemForObject(const QJObjectRef &item) const;

    // Marks selected the tile whose item is `object` and every other tile
    // unselected.
    void selectionChanged(const void *object);
    // The delegate's count, else 1.
    int columns() const;
    bool isStaticHeight() const override;
    int heightForIndex(int index) const;
    QJPackLayout layout() const;
    int offsetForIndex(int index) const { return layout().offsetForIndex(index); }
    QRect frameForIndex(int index) const;
    // The pack view's frame with the height of its items (0 without items).
    QRect packRect() const;
    void refreshFrames() { refreshFrameAtIndex(0); }
    void refreshFrameAtIndex(int start);
    void refreshBounds();
    void refresh() override;
    void removeAllItems();
    void deselectAll();
    // The view that holds the pack view.
    QWidget *flexView() const;

    QWidget *createViewWithFrame(const QRect &frame) override;
    bool initWithRepresentedObject(QJObjectRef object, const QRect &frame) override;

private:
    QJGroupViewController *m_delegate = nullptr;
    std::weak_ptr<QJFlexViewDelegate> m_uiDelegate;
    std::vector<std::unique_ptr<QJViewController>> m_items;
    QJNotificationCenter::Token m_selectionObserver;
};
