#pragma once

#include "editor/flexlist/QJFlexViewDelegate.h"
#include "kit/flexlist/QJGroupedArrayController.h"

#include <QPointer>
#include <QRect>
#include <QVariantList>

#include <memory>

class QJInfoHeaderView;
class QJListView;
class QJNode;
class QJProperty;

// The inspector's list: one QJProperty per property definition of the shown
// node (the built-in "properties" first, then the block's own), kept when its
// type has a row, filed into groups by "group" with the default group named
// after the block type. It is also the list view's delegate: it answers the
// groups, makes a row controller per property and the header above the rows.
// Shared, so that the list can hold it weakly. Main thread only.
class QJPropertiesController : public QJGroupedArrayController<std::shared_ptr<QJProperty>>,
                               public QJFlexViewDelegate,
                               public std::enable_shared_from_this<QJPropertiesController>
{
public:
    using PropertyPointer = std::shared_ptr<QJProperty>;

    QJPropertiesController();
    ~QJPropertiesController() override;

    std::shared_ptr<QJNode> node() const { return m_node.lock(); }
    // Stores the node and refreshes.
    void setNode(const std::shared_ptr<QJNode> &node);
    // Rebuilds the list on the next pass of the main queue; calls before that
    // pass share its one rebuild, which shows the last node set.
    void refresh();
    std::shared_ptr<QJListView> flexView() const { return m_flexView.lock(); }
    void setFlexView(const std::shared_ptr<QJListView> &view) { m_flexView = view; }

    QVariantList customItems() const;
    // The block type's title, else "Unititled".
    QString defaultGroupName() const override;

    // The list view's delegate.
    QList<QJFlexGroup> flexGroups() override;
    void selectObject(const QJObjectRef &row) override;
    std::unique_ptr<QJViewController> flexItemControllerWithRepresentedObject(const QJObjectRef &row,
                                                                              const QRect &frame) override;
    // A new header, 289 by 40, for the shown node, each time it is asked; the
    // one made before goes.
    QWidget *headerView() override;
    // The room below an open group's rows.
    int openGroupExtraHeight() const override { return 10; }

protected:
    QVariant groupOfItem(const PropertyPointer &item) const override;

private:
    // Empties the list and its groups, then fills it for the node now set.
    void rebuild();

    std::weak_ptr<QJNode> m_node;
    std::weak_ptr<QJListView> m_flexView;
    // The list shows the header inside itself and may delete it with itself;
    // the controller deletes one that is still there.
    QPointer<QJInfoHeaderView> m_header;
    // Lets a queued refresh find out that the controller went first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // A click refreshes for the selection and again for the pick: building the
    // rows once is enough.
    bool m_rebuildQueued = false;
};
