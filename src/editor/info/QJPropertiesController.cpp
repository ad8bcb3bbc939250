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
    const auto slice = node ? node->slice() : nullptr;
    return slice ? slice->title() : QString();
}

} // namespace

QJPropertiesController::QJPropertiesController() = default;

QJPropertiesController::~QJPropertiesController() = default;

void QJPropertiesController::setNode(const std::shared_ptr<QJNode> &node)
{
    m_node = node;
    refresh();
}

void QJPropertiesController::refresh()
{
    std::weak_ptr<bool> alive = m_alive;
    QJScheduler::shared().postToMainQueue([this, alive] {
        if (alive.lock())
            rebuild();
    });
}

void QJPropertiesController::rebuild()
{
    // The old properties stop watching the node as they go.
    removeAllObjects();
    setFoundGroups(std::nullopt);
    const auto node = m_node.lock();
    if (node) {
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
    if (m_flexView)
        m_flexView->refreshFast();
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
    return item->group().isNull() ? QVariant() : QVariant(item->group());
}

std::unique_ptr<QJPropertyViewController>
QJPropertiesController::flexItemControllerWithRepresentedObject(const PropertyPointer &row, const QRect &frame) const
{
    return std::make_unique<QJPropertyViewController>(row, frame);
}

std::unique_ptr<QJInfoHeaderView> QJPropertiesController::headerView() const
{
    auto header = std::make_unique<QJInfoHeaderView>();
    header->setFixedSize(289, 40);
    const auto node = m_node.lock();
    header->setEditing(node && node->editing());
    header->setTitle(sliceTitle(node));
    header->update();
    return header;
}
