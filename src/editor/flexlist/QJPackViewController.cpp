/*
 * Builds and lays out the item controllers of one group's pack. refresh takes the group's items,
 * keeps each controller whose represented object is the same pointer, asks the group for the rest,
 * then refreshes the items, their frames and the pack's size. layout() builds a new QJPackLayout
 * from the current item heights on every call. Selection arrives through an observer registered at
 * init rather than through calls from the list.
 */
#include "editor/flexlist/QJPackViewController.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJFlexViewDelegate.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackView.h"
#include "editor/flexlist/QJViewAnimation.h"
#include "kit/library/LibController.h"

bool QJPackViewController::initWithRepresentedObject(QJObjectRef object, const QRect &frame)
{
    if (!QJViewController::initWithRepresentedObject(std::move(object), frame))
        return false;
    m_selectionObserver = QJNotificationCenter::defaultCenter().addObserver(
        LibController::selectionChangedNotification(), nullptr,
        [this](const QJNotification &notification) { selectionChanged(notification.object); });
    return true;
}

QWidget *QJPackViewController::createViewWithFrame(const QRect &frame)
{
    return new QJPackView(frame);
}

QJViewController *QJPackViewController::itemForIndex(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items.at(index).get() : nullptr;
}

QJViewController *QJPackViewController::itemForObject(const QJObjectRef &item) const
{
    for (const auto &controller : m_items) {
        // Matched by pointer identity, not by value.
        if (controller->representedObject().get() == item.get())
            return controller.get();
    }
    return nullptr;
}

void QJPackViewController::selectionChanged(const void *object)
{
    for (const auto &controller : m_items) {
        auto *itemView = qobject_cast<QJView *>(controller->view());
        if (itemView && itemView->answersSetSelected())
            itemView->setSelected(object && controller->representedObject().get() == object);
    }
}

int QJPackViewController::columns() const
{
    const auto listDelegate = uiDelegate();
    const std::optional<int> count = listDelegate ? listDelegate->columns() : std::nullopt;
    return QJPackLayout::effectiveColumns(count.value_or(1));
}

bool QJPackViewController::isStaticHeight() const
{
    // The first item decides for the whole pack; an empty pack counts as varying height.
    return !m_items.empty() && m_items.front()->isStaticHeight();
}

int QJPackViewController::heightForIndex(int index) const
{
    const QJViewController *item = itemForIndex(index);
    return item ? item->packItemHeight() : 0;
}

QJPackLayout QJPackViewController::layout() const
{
    QList<int> heights;
    heights.reserve(m_items.size());
    for (const auto &item : m_items)
        heights.append(item->packItemHeight());
    return QJPackLayout(columns(), isStaticHeight(), heights);
}

QRect QJPackViewController::frameForIndex(int index) const
{
    // Without a view the width is 0, so a one-column frame is 0 wide.
    return layout().frameForIndex(index, view() ? QJViewAnimation::frame(view()).width() : 0);
}

QRect QJPackViewController::packRect() const
{
    const QRect frame = view() ? QJViewAnimation::frame(view()) : QRect();
    return QRect(frame.topLeft(), QSize(frame.width(), layout().packHeight()));
}

void QJPackViewController::refreshFrameAtIndex(int start)
{
    if (!view())
        return;
    const QJPackLayout packLayout = layout();
    const int packWidth = QJViewAnimation::frame(view()).width();
    for (int i = std::max(start, 0); i < int(m_items.size()); ++i) {
        QWidget *itemView = m_items.at(i)->view();
        const QRect target = packLayout.frameForIndex(i, packWidth);
        const QRect current = QJViewAnimation::frame(itemView);
        // Items already in place are not set again.
        if (current == target)
            continue;
        // The new size at once, then the move.
        QJViewAnimation::setFrame(itemView, QRect(current.topLeft(), target.size()), false);
        QJViewAnimation::setFrame(itemView, target);
    }
}

void QJPackViewController::refreshBounds()
{
    if (QWidget *packView = view())
        packView->resize(packRect().size());
}

void QJPackViewController::refresh()
{
    QWidget *packView = view();
    if (!packView)
        return;
    // Without a group controller the pack is emptied.
    const QList<QJObjectRef> objects = m_delegate ? m_delegate->packItems() : QList<QJObjectRef>();
    if (objects.isEmpty()) {
        removeAllItems();
        refreshBounds();
        return;
    }
    const auto listDelegate = uiDelegate();
    // The old controllers are moved aside and each is erased once taken. A duplicate object in the
    // list therefore gets a new controller rather than sharing one.
    std::vector<std::unique_ptr<QJViewController>> old = std::move(m_items);
    m_items.clear();
    for (const QJObjectRef &object : objects) {
        // Items the list's delegate disables get no controller. A reused controller for them is
        // dropped along with the rest of old.
        if (listDelegate && !listDelegate->isItemEnabled(object))
            continue;
        const auto found = std::find_if(old.begin(), old.end(), [&](const auto &controller) {
            return controller && controller->representedObject().get() == object.get();
        });
        if (found != old.end()) {
            m_items.push_back(std::move(*found));
            old.erase(found);
            continue;
        }
        std::unique_ptr<QJViewController> controller =
            m_delegate ? m_delegate->createPackItemControllerWithRepresentedObject(
                             object, QRect(0, 0, QJFlexView::listWidth, newItemHeight))
                       : nullptr;
        // An item whose controller or view cannot be made is simply not shown.
        if (!controller || !controller->view())
            continue;
        controller->view()->setParent(packView);
        // Lowered so a new tile sits beneath its sibling views.
        controller->view()->lower();
        controller->view()->show();
        m_items.push_back(std::move(controller));
    }
    // The items no longer shown go with their views.
    old.clear();
    // Items refresh first and the frames after, because the layout reads each item's current
    // packItemHeight.
    for (const auto &item : m_items)
        item->refresh();
    refreshFrames();
    refreshBounds();
}

void QJPackViewController::removeAllItems()
{
    m_items.clear();
}

void QJPackViewController::deselectAll()
{
    for (const auto &item : m_items)
        item->deselect();
}

QWidget *QJPackViewController::flexView() const
{
    return view() ? view()->parentWidget() : nullptr;
}
