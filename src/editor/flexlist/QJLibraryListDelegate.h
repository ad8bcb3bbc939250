#pragma once

#include "editor/flexlist/QJFlexViewDelegate.h"

#include <memory>

class LibController;

// Fills a grouped list from a library list controller: its groups, a tile per
// item, its selection, and the column count of the blocks library's view
// mode. Shared, so that the list and its tiles can hold it weakly.
class QJLibraryListDelegate : public QJFlexViewDelegate, public std::enable_shared_from_this<QJLibraryListDelegate>
{
public:
    explicit QJLibraryListDelegate(std::shared_ptr<LibController> library) : m_library(std::move(library)) {}

    const std::shared_ptr<LibController> &library() const { return m_library; }

    QList<QJFlexGroup> flexGroups() override;
    void selectObject(const QJObjectRef &item) override;
    std::unique_ptr<QJViewController> flexItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                              const QRect &frame) override;
    // Only the blocks library's list has a view mode.
    std::optional<int> columns() const override;

private:
    std::shared_ptr<LibController> m_library;
};
