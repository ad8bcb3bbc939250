#include "nodes/QJNodeTextEditView.h"

namespace {

// Installed and used on the main thread only.
QJNodeTextEditView::Factory &installedFactory()
{
    static QJNodeTextEditView::Factory factory;
    return factory;
}

} // namespace

std::shared_ptr<QJNodeTextEditView> QJNodeTextEditView::styledTextEditViewWithNode(
    const std::shared_ptr<QJNodeText> &node)
{
    const Factory &factory = installedFactory();
    return factory && node ? factory(node) : nullptr;
}

void QJNodeTextEditView::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
