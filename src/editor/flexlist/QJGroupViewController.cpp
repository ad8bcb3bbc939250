/*
 * Gives one group a header view with an embedded pack of items, and keeps its height and open
 * state. createViewWithFrame builds the header and a pack controller whose view sits just below
 * the band. Pack items are made by asking the flex view, which asks its delegate. refresh reloads
 * the stored open state by title, refreshes the pack and resizes the header to listItemHeight. A
 * disclosure click animates that size, tells the flex view to restack, adjusts the list's height
 * and stores the state under the group's title, where every list shows it.
 */
#include "editor/flexlist/QJGroupViewController.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJFlexViewDelegate.h"
#include "editor/flexlist/QJGroupStates.h"
#include "editor/flexlist/QJGroupView.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJViewAnimation.h"

QJGroupViewController::~QJGroupViewController()
{
    // The pack's view lies inside the group's: it goes first.
    m_pack.reset();
}

QJGroupView *QJGroupViewController::groupView() const
{
    return qobject_cast<QJGroupView *>(view());
}

QWidget *QJGroupViewController::createViewWithFrame(const QRect &frame)
{
    auto *groupView = new QJGroupView(frame);
    // Each group starts open; refresh then applies the stored state.
    groupView->setDisclosed(true);
    m_pack = QJViewController::create<QJPackViewController>(std::make_shared<QJPack>(),
                                                            QRect(0, QJGroupView::headerHeight, QJFlexView::listWidth, 1));
    m_pack->setDelegate(this);
    // Uses the delegate already stored, so a delegate set before the view is made still reaches
    // the pack.
    m_pack->setUiDelegate(m_uiDelegate);
    m_pack->view()->setParent(groupView);
    m_pack->view()->show();
    return groupView;
}

void QJGroupViewController::setUiDelegate(std::weak_ptr<QJFlexViewDelegate> delegate)
{
    // Stored as well as passed on, for a pack created after this call.
    m_uiDelegate = delegate;
    if (m_pack)
        m_pack->setUiDelegate(std::move(delegate));
}

std::unique_ptr<QJViewController>
QJGroupViewController::createPackItemControllerWithRepresentedObject(const QJObjectRef &item, const QRect &frame)
{
    return m_delegate ? m_delegate->createGroupItemControllerWithRepresentedObject(item, frame) : nullptr;
}

int QJGroupViewController::listItemHeight() const
{
    const QJGroupView *header = groupView();
    // A closed group is only its band; extra room and the pack count only when open.
    if (header && !header->disclosed())
        return closedHeight;
    const auto listDelegate = uiDelegate();
    const int extra = listDelegate ? listDelegate->openGroupExtraHeight() : 0;
    return closedHeight + (m_pack ? m_pack->packRect().height() : 0) + extra;
}

void QJGroupViewController::refresh()
{
    QJGroupView *header = groupView();
    if (!header)
        return;
    const bool open = loadState();
    if (m_pack) {
        m_pack->refresh();
        if (QWidget *packView = m_pack->view())
            packView->move(0, QJGroupView::headerHeight);
    }
    header->setTitle(m_group.title);
    // Changing the triangle through setDisclosed does not notify the controller, so the flex view
    // is told here to restack.
    if (header->disclosed() != open) {
        header->setDisclosed(open);
        if (m_delegate)
            m_delegate->groupFrameChanged(this);
    }
    const QRect current = QJViewAnimation::frame(header);
    const QRect target(current.topLeft(), QSize(QJFlexView::listWidth, listItemHeight()));
    // New and closed groups take their size at once.
    QJViewAnimation::group(discloseDuration, QEasingCurve::InQuad,
                           [&] { QJViewAnimation::setFrame(header, target, current.height() >= 25); });
}

void QJGroupViewController::groupViewDidDisclose(QJGroupView *header, bool open)
{
    if (!header)
        return;
    const QRect current = QJViewAnimation::frame(header);
    const QRect target(current.topLeft(), QSize(current.width(), listItemHeight()));
    // On opening, the list grows before the frame animates, so the growing group is never cut off.
    if (open && m_delegate)
        m_delegate->refreshBounds();
    QJViewAnimation::group(discloseDuration, QEasingCurve::InOutQuad, [&] {
        QJViewAnimation::setFrame(header, target);
        if (m_delegate)
            m_delegate->groupFrameChanged(this);
    });
    if (!open) {
        // On closing, the list shrinks only after shrinkDelay, so it does not cut off the group
        // while it is still closing.
        m_shrinkTimer.schedule(shrinkDelay, [this] {
            if (m_delegate)
                m_delegate->refreshBounds();
        });
    }
    // Stored by title, so the next refresh here and in any list with a group of that title reads
    // it.
    storeState(open);
}

bool QJGroupViewController::loadState() const
{
    return QJGroupStates::isOpen(m_group.title);
}

void QJGroupViewController::storeState(bool open) const
{
    QJGroupStates::setOpen(m_group.title, open);
}

void QJGroupViewController::deselectAll()
{
    if (m_pack)
        m_pack->deselectAll();
}
