#pragma once

#include "kit/flexlist/QJGroupedArrayController.h"

#include <QRect>
#include <QVariantList>

#include <memory>

class QJInfoHeaderView;
class QJListView;
class QJNode;
class QJProperty;
class QJPropertyViewController;

// The inspector's list: one QJProperty per property definition of the shown
// node (the built-in "properties" first, then the block's own), kept when its
// type has a row, filed into groups by "group" with the default group named
// after the block type. It is also the list view's delegate: it answers the
// groups, makes a row controller per property and the header above the rows.
// Main thread only.
class QJPropertiesController : public QJGroupedArrayController<std::shared_ptr<QJProperty>>
{
public:
    using PropertyPointer = std::shared_ptr<QJProperty>;

    QJPropertiesController();
    ~QJPropertiesController() override;

    std::shared_ptr<QJNode> node() const { return m_node.lock(); }
    // Stores the node and refreshes.
    void setNode(const std::shared_ptr<QJNode> &node);
    // Rebuilds the list on the next pass of the main queue; several calls each
    // rebuild in turn, so the last node set decides what is shown.
    void refresh();
    QJListView *flexView() const { return m_flexView; }
    void setFlexView(QJListView *view) { m_flexView = view; }

    QVariantList customItems() const;
    // The block type's title, else "Unititled".
    QString defaultGroupName() const override;

    // The list view's delegate.
    const GroupList &flexGroups() { return groups(); }
    void selectObject(const PropertyPointer &row) { setSelectedObjects({row}); }
    std::unique_ptr<QJPropertyViewController> flexItemControllerWithRepresentedObject(const PropertyPointer &row,
                                                                                      const QRect &frame) const;
    // A new header, 289 by 40, for the shown node.
    std::unique_ptr<QJInfoHeaderView> headerView() const;
    // The extra height below an open group's rows.
    int openGroupExtraHeight() const { return 10; }

protected:
    QVariant groupOfItem(const PropertyPointer &item) const override;

private:
    // Empties the list and its groups, then fills it for the node now set.
    void rebuild();

    std::weak_ptr<QJNode> m_node;
    QJListView *m_flexView = nullptr;
    // Lets a queued refresh find out that the controller went first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
