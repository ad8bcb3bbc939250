#pragma once

#include "nodes/QJNode.h"

// The image element: picked, linked, replaced by drops; cleared and edited only
// once it shows an image.
class QJNodeImage : public QJNode
{
public:
    explicit QJNodeImage(Key key) : QJNode(key) {}

    QString description() const override;
    QString descriptionWithPrefix(const QString &prefix) const override;

    bool isSelectable() const override { return false; }
    bool isPickable() const override { return templateMutable() && !isInsideLockedNode(); }
    bool isClearable() const override { return isImageSet(); }
    bool isEditable() const override { return isImageLoaded(); }
    bool isReplaceable() const override { return true; }
    bool isLinkable() const override { return true; }
    bool isCloudable() const override { return true; }
    QString placeholderKind() const override { return QStringLiteral("image"); }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;

    // Gives the element a picture file. A node without a page has no image
    // store, so the address is kept pending, in memory only (never archived),
    // and imported on the first setPlugin that reaches a store.
    void setImageWithUrl(const QUrl &url);
    QUrl pendingImageURL() const { return m_pendingImageURL; }
    void setPlugin(const std::shared_ptr<QJPagePlugin> &plugin) override;

private:
    QUrl m_pendingImageURL;

    // The element holds no image yet: both answer false until it keeps an
    // image name and can load the picture.
    bool isImageSet() const { return false; }
    bool isImageLoaded() const { return false; }
};
