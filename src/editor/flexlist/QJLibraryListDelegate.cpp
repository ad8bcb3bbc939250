/*
 * Adapts a library controller to the list's delegate calls. Groups are converted from the
 * library's own, a selection is passed down as a slice, and each tile controller is handed this
 * delegate weakly.
 */
#include "editor/flexlist/QJLibraryListDelegate.h"

#include "editor/flexlist/QJSliceViewController.h"
#include "kit/library/QJSlicesController.h"

QList<QJFlexGroup> QJLibraryListDelegate::flexGroups()
{
    return QJFlexGroup::fromGroups(m_library->flexGroups());
}

void QJLibraryListDelegate::selectObject(const QJObjectRef &item)
{
    m_library->selectObject(std::static_pointer_cast<QJSlice>(item));
}

std::unique_ptr<QJViewController> QJLibraryListDelegate::flexItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                                                  const QRect &frame)
{
    auto tile = QJViewController::create<QJSliceViewController>(item, frame);
    if (tile)
        tile->setUiDelegate(weak_from_this());
    return tile;
}

std::optional<int> QJLibraryListDelegate::columns() const
{
    // Only a QJSlicesController gives a count. For any other library the pack falls back to one
    // column.
    if (const auto *blocks = dynamic_cast<const QJSlicesController *>(m_library.get()))
        return blocks->columns();
    return std::nullopt;
}
