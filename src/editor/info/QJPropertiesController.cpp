/*
 * Builds the inspector's list of properties for the node held weakly in m_node, and serves the
 * list view that draws them. setNode and refresh only queue a rebuild on the main queue. The
 * rebuild empties the list, adds one property per usable definition, then asks the list view, if
 * it still exists, to rebuild its rows. That rebuild calls back into flexGroups,
 * flexItemControllerWithRepresentedObject and headerView. The header is made here but shown inside
 * the list, and is tracked through a QPointer.
 */
#include "editor/info/QJPropertiesController.h"

#include "editor/info/QJInfoHeaderView.h"
#include "editor/info/QJPropertyViewController.h"
#include "foundation/QJScheduler.h"
#include "kit/QJPropertyDefinition.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "nodes/QJNode.h"
#include "nodes/QJProperty.h"

namespace {

QString sliceTitle(const std::shared_ptr<QJNode> &node)
{
    // A null node, or a node without a slice, gives a null string, which callers treat as no
    // title.
    const auto slice = node ? node->slice() : nullptr;
    return slice ? slice->title() : QString();
}

} // namespace

QJPropertiesController::QJPropertiesController() = default;

QJPropertiesController::~QJPropertiesController()
{
    // The QPointer reads null once the header has been deleted with the list, so only a header
    // that still exists is deleted here.
    delete m_header.data();
}

void QJPropertiesController::setNode(const std::shared_ptr<QJNode> &node)
{
    m_node = node;
    refresh();
}

void QJPropertiesController::refresh()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // If the controller is destroyed before the pass, m_alive goes with it and the queued lambda
    // returns without touching this.
    std::weak_ptr<bool> alive = m_alive;
    QJScheduler::shared().postToMainQueue([this, alive] {
        if (!alive.lock())
            return;
        m_rebuildQueued = false;
        rebuild();
    });
}

void QJPropertiesController::rebuild()
{
    // The old properties stop watching the node as they go.
    removeAllObjects();
    // Found groups are reset both before and after the properties are added, so none worked out
    // for the old list survive.
    setFoundGroups(std::nullopt);
    const auto node = m_node.lock();
    if (node) {
        // Built-in definitions come first and the node's custom items after them. An entry that
        // does not parse, or has no inspector row, is skipped.
        QVariantList definitions = node->defaultControls().value(QStringLiteral("properties")).toList();
        definitions += customItems();
        for (const QVariant &entry : std::as_const(definitions)) {
            const auto definition = QJPropertyDefinition::fromValue(entry);
            if (!definition || !definition->hasInspectorRow())
                continue;
            addObject(QJProperty::propertyWithDictionary(definition->dictionary(), node));
        }
        setFoundGroups(std::nullopt);
    }
    // Runs even when the node is gone, so the view then shows an empty list.
    if (const auto view = m_flexView.lock())
        view->refreshFast();
}

QVariantList QJPropertiesController::customItems() const
{
    const auto node = m_node.lock();
    return node ? node->customItems() : QVariantList();
}

QString QJPropertiesController::defaultGroupName() const
{
    const QString title = sliceTitle(m_node.lock());
    return title.isEmpty() ? QJGroupedArrayController::defaultGroupName() : title;
}

QVariant QJPropertiesController::groupOfItem(const PropertyPointer &item) const
{
    // A null group gives an invalid QVariant rather than an empty string.
    return item->group().isNull() ? QVariant() : QVariant(item->group());
}

QList<QJFlexGroup> QJPropertiesController::flexGroups()
{
    return QJFlexGroup::fromGroups(groups());
}

void QJPropertiesController::selectObject(const QJObjectRef &row)
{
    // Rows are matched by object identity. A row that is not among the arranged objects leaves the
    // selection as it was.
    for (const PropertyPointer &property : arrangedObjects()) {
        if (property.get() == row.get()) {
            setSelectedObjects({property});
            return;
        }
    }
}

std::unique_ptr<QJViewController>
QJPropertiesController::flexItemControllerWithRepresentedObject(const QJObjectRef &row, const QRect &frame)
{
    return QJViewController::create<QJPropertyViewController>(row, frame);
}

QWidget *QJPropertiesController::headerView()
{
    // Each call replaces the header. The previous one, if it still exists, is deleted before the
    // new one is made, so a caller must not keep the old pointer.
    delete m_header.data();
    auto *header = new QJInfoHeaderView;
    header->setFixedSize(289, 40);
    const auto node = m_node.lock();
    header->setEditing(node && node->editing());
    header->setTitle(sliceTitle(node));
    header->update();
    m_header = header;
    return header;
}
