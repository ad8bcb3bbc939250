/*
 * Keeps a single editor factory for the whole process and makes editors through it. Both public
 * makers pass the node along with a kind, Styled or Plain, and get none when no factory is
 * installed or the node is null.
 */
#include "nodes/QJNodeTextEditView.h"

namespace {

// Installed and used on the main thread only.
QJNodeTextEditView::Factory &installedFactory()
{
    // Function-local static, so it is constructed on first use and setFactory replaces it in
    // place.
    static QJNodeTextEditView::Factory factory;
    return factory;
}

std::shared_ptr<QJNodeTextEditView> editViewWithNode(const std::shared_ptr<QJNodeText> &node,
                                                     QJNodeTextEditView::Kind kind)
{
    const QJNodeTextEditView::Factory &factory = installedFactory();
    return factory && node ? factory(node, kind) : nullptr;
}

} // namespace

std::shared_ptr<QJNodeTextEditView> QJNodeTextEditView::styledTextEditViewWithNode(
    const std::shared_ptr<QJNodeText> &node)
{
    return editViewWithNode(node, Kind::Styled);
}

std::shared_ptr<QJNodeTextEditView> QJNodeTextEditView::plainTextEditViewWithNode(
    const std::shared_ptr<QJNodeText> &node)
{
    return editViewWithNode(node, Kind::Plain);
}

void QJNodeTextEditView::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
