#pragma once

#include <QPointF>

#include <memory>

class QJNode;

// What selection, navigation and hit testing need from the page editor
// controller; tests give a fake.
class QJSelectionHost
{
public:
    virtual ~QJSelectionHost() = default;

    // The page root shown in the editor; none before a page is loaded.
    virtual std::shared_ptr<QJNode> rootNode() const = 0;
    // A point of the editor window (as mouse and drag events carry it) in the
    // preview document's coordinates: the one place the two meet.
    virtual QPointF documentPointFromWindowPoint(QPointF windowPoint) const = 0;
    // The toolbar updates its buttons and the page object refreshes the info
    // panel, after the selection or the pick changed.
    virtual void updateToolbarAndInfo() = 0;
};
