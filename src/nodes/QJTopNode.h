#pragma once

#include "nodes/QJNodeContainer.h"

// The root of a page's tree. It renders the whole page: the editing preview's
// body, the published content, and the page-level output gathered once per
// block type of the page, in the order the types first appear depth-first.
// It holds the loader's image store object, which every node of the page
// reaches through its root.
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

    // Archived with the base keys only (QJNodeArchive.cpp).
    QStringList classChain() const override;
    // Clears the page's broken images and tells the store's log how many
    // (QJNodeImages.cpp).
    int clearBrokenImages() override;
    bool isClearable() const override { return false; }
    QString tag() const override { return QStringLiteral("top"); }

    QString previewHTML() override;
    // The preview body in pieces that join to previewHTML, the inner markup
    // shared with the cache. The markup of a large page runs to megabytes: a
    // caller that only copies it out (the framework's entry point) takes the
    // pieces and spares a joined copy.
    QStringList previewHTMLParts();
    QString previewOuterHTML();
    QString previewInnerHTML();
    void refresh() override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;
    // The published content in pieces that join to contentHTMLWithPrefix, for
    // a caller that only copies it out (as previewHTMLParts).
    QStringList contentHTMLParts(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin);
    // Page-level output over the page's block types.
    QString pageHTMLForPublish(bool forPublish);
    QString pageCSSForPublish(bool forPublish);
    QString phpPage() override;
    QString jsPage() override;
    QString jsEach() override;
    std::optional<QVariantList> filesPage();
    QString cssPage() const override { return QString(); }
    QString HTMLPage() const { return QString(); }
    bool requiresPhpBuffer() const override { return QJNodeContainer::requiresPhpBuffer(); }
    static QString previewBackgroundImageStyle();

private:
    QStringList previewOuterHTMLParts();

    std::weak_ptr<QJCairnsImageSaving> m_sandwichController;
};
