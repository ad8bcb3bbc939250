/*
 * Shows the delegate's groups as a vertical stack of group controllers below an optional header
 * view the delegate owns. A refresh request restarts a one-shot timer; when it fires,
 * completeRefresh swaps the header and rebuilds m_groups in the delegate's order. It reuses each
 * controller whose represented object is the same pointer, creates controllers for new objects and
 * deletes the rest. Frames come from QJGroupStack: each group's top is the header height plus the
 * heights of the groups above it. The widget's height is the bottom of the last group plus 1.
 * Library controllers reach the view through a wrapper holding a QPointer, so their calls become
 * no-ops once the view is deleted.
 */
#include "editor/flexlist/QJFlexView.h"

#include "editor/flexlist/QJFlexViewDelegate.h"
#include "editor/flexlist/QJGroupStack.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJView.h"
#include "editor/flexlist/QJViewAnimation.h"
#include "kit/flexlist/QJListView.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

// The list as the library's list controllers reach it. A weak link back: the
// controllers may outlive the view.
class FlexListView : public QJListView
{
public:
    explicit FlexListView(QJFlexView *view) : m_view(view) {}

    void setNeedsRefresh(bool flag) override
    {
        if (m_view)
            m_view->setNeedsRefresh(flag);
    }
    void refreshFast() override
    {
        if (m_view)
            m_view->refreshFast();
    }
    void deselectAll() override
    {
        if (m_view)
            m_view->deselectAll();
    }
    void refreshGroupControllers() override
    {
        if (m_view)
            m_view->refreshGroupControllers();
    }
    void refreshFrames() override
    {
        if (m_view)
            m_view->refreshFrames();
    }
    void refreshBounds() override
    {
        if (m_view)
            m_view->refreshBounds();
    }
    void selectFirstTile() override
    {
        if (m_view)
            m_view->selectFirstTile();
    }
    void animate(double seconds, const std::function<void()> &changes) override
    {
        // Runs the changes even when the view is gone, since it never touches m_view.
        QJViewAnimation::group(seconds, QEasingCurve::InQuad, changes);
    }

private:
    QPointer<QJFlexView> m_view;
};

} // namespace

QJFlexView::QJFlexView(QWidget *parent) : QWidget(parent), m_listView(std::make_shared<FlexListView>(this))
{
    // Keyboard focus by Tab only: a click on a tile or a header, which never
    // take the focus, would otherwise hand it to the list and take it from
    // wherever it was.
    setFocusPolicy(Qt::TabFocus);
}

QJFlexView::~QJFlexView()
{
    // The controllers delete their views before the widget deletes its
    // children; the header belongs to the delegate.
    m_groups.clear();
    if (m_topHeaderView && m_topHeaderView->parentWidget() == this)
        m_topHeaderView->setParent(nullptr);
}

void QJFlexView::setNeedsRefresh(bool flag)
{
    // Cancelling before scheduling keeps at most one pending rebuild: three calls 0.05 s apart
    // rebuild once, 0.1 s after the last.
    m_needsRefresh = flag;
    m_refreshTimer.cancel();
    if (flag)
        m_refreshTimer.schedule(refreshDelay, [this] { refreshAnimate(); });
}

void QJFlexView::refreshAnimate()
{
    // Every move and resize done inside completeRefresh is animated over 0.2 s.
    QJViewAnimation::group(0.2, QEasingCurve::InQuad, [this] { completeRefresh(); });
}

void QJFlexView::refreshFast()
{
    QJViewAnimation::group(0, QEasingCurve::Linear, [this] { completeRefresh(); });
}

void QJFlexView::completeRefresh()
{
    const auto listDelegate = delegate();
    QWidget *header = listDelegate ? listDelegate->headerView() : nullptr;
    if (header != m_topHeaderView) {
        // The old header is detached only while it is still parented here, so the delegate keeps
        // it alive and can place it elsewhere.
        if (m_topHeaderView && m_topHeaderView->parentWidget() == this) {
            m_topHeaderView->hide();
            m_topHeaderView->setParent(nullptr);
        }
        m_topHeaderView = header;
        if (header) {
            header->setParent(this);
            header->move(0, 0);
            header->show();
        }
    }

    const QList<QJFlexGroup> flexGroups = listDelegate ? listDelegate->flexGroups() : QList<QJFlexGroup>();
    if (flexGroups.isEmpty()) {
        removeAllGroups();
    } else {
        // m_groups is emptied by the move; each reused controller is taken out of old, so whatever
        // is left in old afterwards is no longer shown.
        std::vector<std::unique_ptr<QJGroupViewController>> old = std::move(m_groups);
        m_groups.reserve(flexGroups.size());
        for (const QJFlexGroup &group : flexGroups) {
            const auto found = std::find_if(old.begin(), old.end(), [&](const auto &controller) {
                // Matched by pointer identity, not by title: a group object replaced by an equal
                // one gets a new controller and view.
                return controller && controller->representedObject().get() == group.object.get();
            });
            std::unique_ptr<QJGroupViewController> controller;
            if (found != old.end()) {
                controller = std::move(*found);
                old.erase(found);
            } else {
                // A new group starts at the list's width and 24 high; refresh below gives it its
                // real height.
                controller = QJViewController::create<QJGroupViewController>(group.object,
                                                                             QRect(0, 0, listWidth, 24));
                controller->setDelegate(this);
                controller->setUiDelegate(m_delegate);
                controller->view()->setParent(this);
                controller->view()->show();
            }
            controller->setGroup(group);
            // Refreshed in its place: a group whose open state changes asks
            // the list to move the groups below it.
            m_groups.push_back(std::move(controller));
            m_groups.back()->refresh();
        }
        // The groups no longer shown go with their views.
        old.clear();
        refreshFrames();
        refreshBounds();
    }
    // Also done after a direct refreshFast, so a pending timed rebuild does not run again on top
    // of it.
    m_refreshTimer.cancel();
    m_needsRefresh = false;
}

QJGroupViewController *QJFlexView::groupForObject(const QJObjectRef &group) const
{
    for (const auto &controller : m_groups) {
        if (controller->representedObject().get() == group.get())
            return controller.get();
    }
    return nullptr;
}

QJGroupViewController *QJFlexView::groupForIndex(int index) const
{
    return index >= 0 && index < int(m_groups.size()) ? m_groups.at(index).get() : nullptr;
}

int QJFlexView::heightForIndex(int index) const
{
    const QJGroupViewController *group = groupForIndex(index);
    return group ? group->listItemHeight() : 0;
}

int QJFlexView::offsetForIndex(int index) const
{
    // Only groups that exist are counted, so an index past the end gives the bottom of the last
    // group.
    QList<int> heights;
    for (int i = 0; i < index && i < int(m_groups.size()); ++i)
        heights.append(heightForIndex(i));
    // With a 30-high header and groups 24 and 100 high, index 2 gets 30 + 24 + 100 = 154.
    return QJGroupStack(m_topHeaderView ? m_topHeaderView->height() : 0, heights).offsetForIndex(index);
}

QRect QJFlexView::frameForIndex(int index) const
{
    return QRect(0, offsetForIndex(index), width(), heightForIndex(index));
}

void QJFlexView::refreshFrameAtIndex(int index)
{
    const QRect visible = visiblePart();
    int offset = offsetForIndex(index);
    // Walks down from index, adding each group's height, so a change in one group moves every
    // group below it.
    for (int i = index; i < int(m_groups.size()); ++i) {
        QWidget *view = m_groups.at(i)->view();
        const int height = heightForIndex(i);
        const QRect current = QJViewAnimation::frame(view);
        // Only the top is compared: a view already at its offset keeps its frame here.
        if (current.y() != offset) {
            const QRect target(0, offset, width(), height);
            // Moves nobody sees are not animated.
            QJViewAnimation::setFrame(view, target, target.intersects(visible) || current.intersects(visible));
        }
        offset += height;
    }
}

void QJFlexView::refreshBounds()
{
    if (m_groups.empty())
        return;
    const int last = int(m_groups.size()) - 1;
    // Matches QJGroupStack::listHeight: with no header and groups 24 and 100 high, the list
    // becomes 125 high.
    const int height = offsetForIndex(last) + heightForIndex(last) + 1;
    if (height != this->height())
        resize(width(), height);
}

void QJFlexView::refreshGroupControllers()
{
    for (const auto &group : m_groups)
        group->refresh();
}

void QJFlexView::removeAllGroups()
{
    m_groups.clear();
}

void QJFlexView::deselectAll()
{
    for (const auto &group : m_groups)
        group->deselectAll();
}

void QJFlexView::selectFirstTile()
{
    const QJGroupViewController *group = groupForIndex(0);
    // The first item of the first group, picked only if its view answers setSelected.
    QJViewController *item = group ? group->packViewController()->itemForIndex(0) : nullptr;
    auto *view = item ? qobject_cast<QJView *>(item->view()) : nullptr;
    if (view && view->answersSetSelected())
        view->setSelected(true);
}

void QJFlexView::selectFlexListItem(const QJObjectRef &item)
{
    if (const auto listDelegate = delegate())
        listDelegate->selectObject(item);
}

void QJFlexView::groupFrameChanged(QJGroupViewController *)
{
    refreshFrames();
}

std::unique_ptr<QJViewController> QJFlexView::createGroupItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                                             const QRect &frame)
{
    const auto listDelegate = delegate();
    return listDelegate ? listDelegate->flexItemControllerWithRepresentedObject(item, frame) : nullptr;
}

void QJFlexView::adjustScroll()
{
    // The nearest scroll area among the ancestors is reset; it runs after every resize.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            area->horizontalScrollBar()->setValue(0);
            return;
        }
    }
}

void QJFlexView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    adjustScroll();
}

QRect QJFlexView::visiblePart() const
{
    // In the widget's own coordinates, the same ones the group frames use.
    return visibleRegion().boundingRect();
}
