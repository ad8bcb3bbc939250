#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJGlobalController;
class QJPreviewEditor;
class RWPage;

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
    // The document's global property store; none without a document.
    virtual std::shared_ptr<QJGlobalController> globalController() const { return nullptr; }
    // The bounds of the editor's main wrapper view, which the image editor's
    // overlay covers; empty when the page is not shown.
    virtual QRectF mainWrapperBounds() const { return QRectF(); }
    // Tells the host that the page changed.
    virtual void broadcastPluginChanged() {}
    // The page's document store for the property rows: stores a copy of the
    // file and answers its stored name as a relative URL; answers the stored
    // file of a URL. None for a page without a store.
    virtual QUrl addCustomImage(const QUrl &) { return QUrl(); }
    virtual QUrl urlForUrl(const QUrl &) const { return QUrl(); }
    // Asks the property inspector to lay its rows out again soon (coalesced);
    // nothing for a page that shows none.
    virtual void setInfoNeedsRelayout() {}

    // Identity beyond the host's id. The answers here are those of a page that
    // keeps none: no guid, no version, the default view mode, no host page.
    // The framework's page id, the same for the page's life.
    virtual QString guid() const { return QStringLiteral(""); }
    // The framework's version text, written into the published markup.
    virtual QString versionString() const { return QStringLiteral(""); }
    // The edit view mode (1, 2 or 3).
    virtual uint viewMode() const { return 2; }
    // The host's entry for the page; none for a page the host has not placed.
    virtual std::shared_ptr<RWPage> hostPage() const { return nullptr; }

    // Export and publish paths -------------------------------------------------
    // What the nodes write into their markup for the export under way. The
    // answers here are those of a page without export parameters; the page
    // object answers from its parameters once the loader has set them.
    // The page's temporary files folder; none for a page that keeps none.
    virtual QString tempFilesDirectory() const { return QString(); }
    virtual QString pagePath() const { return QStringLiteral("./"); }
    virtual QString filesFolderName() const { return QStringLiteral("files"); }
    virtual QString assetsFolderName() const { return QStringLiteral("../resources"); }
    virtual QString relativeDocRoot() const { return QStringLiteral(""); }
    virtual QString relativeCommonFilesFolderName() const { return QStringLiteral("files"); }
    virtual QString commonFilesFolderName() const { return QStringLiteral("files"); }
    // The page's own style sheet, PHP and script file names, by page id.
    QString cssFileName() const { return QStringLiteral("cairns_page_%1.css").arg(pageID()); }
    QString phpFileName() const { return QStringLiteral("cairns_page_%1.php").arg(pageID()); }
    QString jsFileName() const { return QStringLiteral("cairns_page_%1.js").arg(pageID()); }
};
