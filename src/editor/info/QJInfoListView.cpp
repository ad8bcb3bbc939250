/*
 * Lays the inspector out as one vertical column that refreshFast rebuilds from the delegate: the
 * header, then for each group a title label, the rows that have views and the group's extra
 * spacing, closed by a stretch. The widgets are held through m_header, m_groupViews and the row
 * controllers, while the layout's items are deleted on each rebuild. After each rebuild or queued
 * relayout the minimum height is set to contentHeight, so the column is never given less room than
 * its rows.
 */
#include "editor/info/QJInfoListView.h"

#include "editor/info/QJInfoHeaderView.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "foundation/QJScheduler.h"
#include "nodes/QJProperty.h"

#include <QLabel>
#include <QVBoxLayout>

QJInfoListView::QJInfoListView(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    // Zero margins and spacing, so the drawn column matches contentHeight's plain sum of heights.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

QJInfoListView::~QJInfoListView()
{
    // The controller must not reach a list that is gone.
    if (m_delegate)
        m_delegate->setFlexView(nullptr);
    // Rows first: their views sit in this widget's layout.
    m_rows.clear();
}

void QJInfoListView::setNeedsRefresh(bool coalesced)
{
    // A coalesced call made while a pass is already queued is dropped, so three coalesced calls
    // before the pass give one relayout. A non-coalesced call always posts another pass.
    if (coalesced && m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    // m_alive dies with the list, so a pass that runs after the list is destroyed finds the weak
    // pointer expired and does nothing.
    std::weak_ptr<bool> alive = m_alive;
    QJScheduler::shared().postToMainQueue([this, alive] {
        if (!alive.lock())
            return;
        m_relayoutQueued = false;
        relayout();
    });
}

void QJInfoListView::relayout()
{
    ++m_relayouts;
    m_layout->invalidate();
    setMinimumHeight(contentHeight());
    updateGeometry();
}

void QJInfoListView::refreshFast()
{
    m_rows.clear();
    m_groupViews.clear();
    m_header.reset();
    // takeAt only unlinks items. Deleting them drops the old stretch and spacings, while the
    // widgets themselves go through the owners cleared above.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    if (m_delegate) {
        m_header = m_delegate->headerView();
        m_layout->addWidget(m_header.get());
        for (const auto &group : m_delegate->flexGroups()) {
            auto title = std::make_unique<QLabel>(group->title);
            title->setFixedHeight(kGroupTitleHeight);
            title->setContentsMargins(8, 0, 8, 0);
            m_layout->addWidget(title.get());
            m_groupViews.push_back(std::move(title));
            for (const auto &property : group->items) {
                // Rows are made at the list's current width and a height of 0. A row whose
                // controller has no view is still kept in m_rows but adds nothing to the layout.
                auto row = m_delegate->flexItemControllerWithRepresentedObject(property, QRect(0, 0, width(), 0));
                if (QJPropertyView *view = row->view())
                    m_layout->addWidget(view);
                m_rows.push_back(std::move(row));
            }
            m_layout->addSpacing(m_delegate->openGroupExtraHeight());
        }
    }
    m_layout->addStretch();
    relayout();
}

// Example: a header 40 high and one group holding a number row (34) and a checkbox row (28) give
// 40 + 20 + 10 + 34 + 28 = 132. A null property is counted as an empty type.
int QJInfoListView::contentHeight() const
{
    if (!m_delegate)
        return 0;
    int height = m_header ? m_header->height() : 0;
    for (const auto &group : m_delegate->flexGroups()) {
        height += kGroupTitleHeight + m_delegate->openGroupExtraHeight();
        for (const auto &property : group->items)
            height += QJPropertyViewController::packItemHeightForType(property ? property->type() : QString());
    }
    return height;
}
