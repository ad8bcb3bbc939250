#pragma once

#include "editor/flexlist/QJViewController.h"
#include "foundation/QJScheduler.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QJFlexViewDelegate;
class QJGroupViewController;
class QJListView;

// The grouped item list: the delegate's groups, one under the other below an
// optional header, each a collapsible header band over a pack of items. The
// list sits in a scroll area that never scrolls sideways and is as high as
// its content. Rebuilds reuse group and item controllers by the identity of
// their objects, so a rebuild with unchanged groups only moves and resizes
// views; requests made in a row are coalesced into one rebuild.
class QJFlexView : public QWidget
{
    Q_OBJECT

public:
    // The list's and its groups' width.
    static constexpr int listWidth = 289;
    static constexpr double refreshDelay = 0.1;

    explicit QJFlexView(QWidget *parent = nullptr);
    ~QJFlexView() override;

    std::shared_ptr<QJFlexViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<QJFlexViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The list as a list controller of the library sees it; it lives as
    // long as this view.
    std::shared_ptr<QJListView> listView() const { return m_listView; }

    // Yes restarts one 0.1 s timer for an animated rebuild; no cancels a
    // pending rebuild.
    bool needsRefresh() const { return m_needsRefresh; }
    void setNeedsRefresh(bool flag);
    void refreshFlexList() { setNeedsRefresh(true); }
    void refreshAnimate();
    void refreshFast();
    void completeRefresh();

    const std::vector<std::unique_ptr<QJGroupViewController>> &groups() const { return m_groups; }
    QJGroupViewController *groupForObject(const QJObjectRef &group) const;
    QJGroupViewController *groupForIndex(int index) const;
    int heightForIndex(int index) const;
    int offsetForIndex(int index) const;
    QRect frameForIndex(int index) const;
    QWidget *topHeaderView() const { return m_topHeaderView; }

    void refreshFrames() { refreshFrameAtIndex(0); }
    void refreshFrameAtIndex(int index);
    void refreshBounds();
    void refreshGroupControllers();
    void removeAllGroups();
    void deselectAll();
    void selectFirstTile();
    // Sent by a clicked item view: the delegate selects the item.
    void selectFlexListItem(const QJObjectRef &item);

    // What the groups ask of the list.
    void groupFrameChanged(QJGroupViewController *group);
    std::unique_ptr<QJViewController> createGroupItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                                     const QRect &frame);
    // Keeps the scroll area's horizontal position at 0.
    void adjustScroll();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The part of the list the scroll area shows.
    QRect visiblePart() const;

    std::weak_ptr<QJFlexViewDelegate> m_delegate;
    std::vector<std::unique_ptr<QJGroupViewController>> m_groups;
    bool m_needsRefresh = false;
    QJOneShotTimer m_refreshTimer;
    QPointer<QWidget> m_topHeaderView;
    std::shared_ptr<QJListView> m_listView;
};
