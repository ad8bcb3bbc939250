#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJPreviewEditor;

// The page that a node belongs to, as the node tree sees it. The page object
// implements it; the tree holds it weakly (QJNode::plugin), so every query has
// an answer for a detached node too.
class QJPagePlugin
{
public:
    virtual ~QJPagePlugin() = default;

    // The host's unique id of the page.
    virtual QString pageID() const = 0;
    // The loader's export settings ("mode" is "preview" for a preview export);
    // none until the loader sets them.
    virtual std::optional<QVariantMap> exportParams() const = 0;
    // The page's editor, none while the page is not being edited.
    virtual std::shared_ptr<QJPreviewEditor> nodeController() const = 0;
    // True when the page belongs to a host document (the global store needs one).
    virtual bool hasDocument() const = 0;
};
