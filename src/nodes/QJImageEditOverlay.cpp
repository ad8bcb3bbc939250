/*
 * Holds one installed overlay factory in a function-local static; overlayWithNode calls it only
 * when both a factory and a node are present, otherwise answers none.
 */
#include "nodes/QJImageEditOverlay.h"

namespace {

// Installed and used on the main thread only.
QJImageEditOverlay::Factory &installedFactory()
{
    static QJImageEditOverlay::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<QJImageEditOverlay> QJImageEditOverlay::overlayWithNode(const std::shared_ptr<QJNodeImage> &node)
{
    const Factory &factory = installedFactory();
    return factory && node ? factory(node) : nullptr;
}

void QJImageEditOverlay::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
