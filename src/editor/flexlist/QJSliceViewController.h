#pragma once

#include "editor/flexlist/QJSliceLayout.h"
#include "editor/flexlist/QJViewController.h"
#include "kit/QJSlice.h"

#include <QDrag>

#include <memory>

class QJFlexViewDelegate;
class QJSliceView;

// The controller of one library tile. It lays the tile out for the list's
// column count, shows the item's texts and update badge, watches the item's
// needsUpdate (which may change on any thread) and sets the icon from a
// decode on a background thread, so a list of many tiles shows before its
// icons. It starts the drag of its item.
class QJSliceViewController : public QJViewController
{
public:
    ~QJSliceViewController() override;

    std::shared_ptr<QJSlice> slice() const { return std::static_pointer_cast<QJSlice>(representedObject()); }
    QJSliceView *sliceView() const;
    std::shared_ptr<QJFlexViewDelegate> uiDelegate() const { return m_uiDelegate.lock(); }
    void setUiDelegate(std::weak_ptr<QJFlexViewDelegate> delegate);
    void setRepresentedObject(QJObjectRef object) override;
    void setView(QWidget *view) override;

    // The layout of the delegate's column count, or the initial one.
    QJSliceLayout layout() const;
    // 0 for a hidden item.
    int packItemHeight() const override;
    bool isStaticHeight() const override { return true; }
    void refresh() override;
    // Asks for the icon once per item: decoded on a background thread, set on
    // the main thread unless the tile is gone by then.
    void updateImageLayerContent();
    // The drag as it will run: its data and picture. Started by startDrag.
    std::unique_ptr<QDrag> makeDrag() const;
    void startDrag();

    QWidget *createViewWithFrame(const QRect &frame) override;
    bool initWithRepresentedObject(QJObjectRef object, const QRect &frame) override;

private:
    void watch(const std::shared_ptr<QJSlice> &slice);
    void unwatch();

    std::weak_ptr<QJFlexViewDelegate> m_uiDelegate;
    std::shared_ptr<QJSlice> m_watched;
    QJSlice::ObserverToken m_watchToken = 0;
    bool m_iconRequested = false;
    // Lets work posted from other threads know whether the tile still
    // exists; replaced when the item changes, so an old item's icon is
    // dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
