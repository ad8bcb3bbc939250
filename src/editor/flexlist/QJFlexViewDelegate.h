#pragma once

#include "editor/flexlist/QJFlexGroup.h"

#include <QRect>

#include <memory>
#include <optional>

class QWidget;

// What a grouped list asks of the object that fills it (a library list, the
// property inspector). The list holds it by a weak link.
class QJFlexViewDelegate
{
public:
    virtual ~QJFlexViewDelegate() = default;

    virtual QList<QJFlexGroup> flexGroups() = 0;
    // A clicked item.
    virtual void selectObject(const QJObjectRef &item) = 0;
    // A new item controller for the item, made with the frame.
    virtual std::unique_ptr<QJViewController> flexItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                                      const QRect &frame) = 0;
    // Columns of the packs (1 to 4); none: one column.
    virtual std::optional<int> columns() const { return std::nullopt; }
    // A view above the first group, owned by the delegate; none: no header.
    virtual QWidget *headerView() { return nullptr; }
    // Added to the height of every open group (the inspector leaves room
    // under its rows).
    virtual int openGroupExtraHeight() const { return 0; }
    // An item that answers false is left out of its pack.
    virtual bool isItemEnabled(const QJObjectRef &item) const
    {
        (void)item;
        return true;
    }
};
