#pragma once

#include "nodes/QJNodeContainer.h"

// The root of a page's tree. It holds the loader's image store object, which
// every node of the page reaches through its root.
class QJTopNode : public QJNodeContainer
{
public:
    explicit QJTopNode(Key key) : QJNodeContainer(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    // Held without ownership: the loader owns the store object.
    std::shared_ptr<QJCairnsImageSaving> sandwichController() const override { return m_sandwichController.lock(); }
    void setSandwichController(const std::shared_ptr<QJCairnsImageSaving> &controller)
    {
        m_sandwichController = controller;
    }

    bool isSelectable() const override { return true; }
    bool isDeleteable() const override { return false; }

private:
    std::weak_ptr<QJCairnsImageSaving> m_sandwichController;
};
