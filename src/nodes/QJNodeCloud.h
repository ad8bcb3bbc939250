#pragma once

#include "nodes/QJCloudLink.h"
#include "nodes/QJNode.h"

// The cloud content element: always linked to an item of the cloud service
// (or waiting for one to be dropped). The preview shows the item's HTML,
// fetched in the background while the stored copy shows; the published page
// asks the page's PHP runtime to render it. Editing happens on the service's
// site, in the browser.
class QJNodeCloud : public QJNode, public QJCloudLink
{
public:
    explicit QJNodeCloud(Key key);
    ~QJNodeCloud() override;

    const char *elementName() const override { return "Cloud"; }

    // Capabilities.
    bool isClouded() const override { return true; }
    bool isEditable() const override { return true; }
    bool isSelectable() const override { return false; }
    bool isPickable() const override { return true; }
    bool isStyleable() const override { return false; }
    bool isReplaceable() const override { return true; }
    bool isClearable() const override { return false; }
    bool requiresPhp() const override { return true; }
    bool requiresPhpSession() const override { return false; }
    bool requiresPhpBuffer() const override { return false; }
    std::optional<QStringList> images() const override { return std::nullopt; }
    QString placeholderKind() const override { return QStringLiteral("cloud"); }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;

    // The stored HTML of the item (none without one), after starting a
    // background fetch that stores a fresher copy and re-renders.
    virtual QString cloudContent() const;
    // The drop placeholder's picture.
    virtual QUrl dropImageURL() const;
    QString cloudTitle() const override;
    void cloudRefresh() override;
    void cloudGoto() override;

    // Editing.
    void setEditing(bool editing) override;
    void startEditing();
    void stopEditing();
    float heightWithWidth(float) const override { return 100.0f; }
    void updateEditingView() override {}

    // Rendering.
    QString inStyle() const { return QStringLiteral(""); }
    QString innerPreview() override;
    QString innerHTML() const override;
    QString previewHTML() override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;
    QString cssEach() override;
    QString jsEach() override { return QString(); }
    QString mezClass() const override;
    QString tag() const override { return QStringLiteral("content"); }
    QString commentHTML() const override;

    const QJNodeFieldTable &fieldTable() const override;
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;

protected:
    // Schedules a refresh of the parent's parent (when there is one) and of the element.
    void refreshWithGrandparent();
};
