#include "nodes/QJNodeImage.h"

#include "foundation/QJLog.h"
#include "kit/QJCairnsImageSaving.h"

QString QJNodeImage::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeImage::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1Image(%2)\n").arg(prefix, nid());
}

QString QJNodeImage::defaultControlsFile()
{
    return QStringLiteral("defaultImageControls");
}

QVariantMap QJNodeImage::defaultControls() const
{
    return classDefaultControls<QJNodeImage>();
}

void QJNodeImage::setImageWithUrl(const QUrl &url)
{
    const auto store = plugin() ? sandwichController() : nullptr;
    if (!store) {
        m_pendingImageURL = url;
        return;
    }
    m_pendingImageURL = QUrl();
    // Importing into the store comes with the image element's own picture handling.
    QJLog::log("setImageWithUrl",
               QStringLiteral("this build cannot import pictures yet; %1 is not added").arg(url.toString()));
}

void QJNodeImage::setPlugin(const std::shared_ptr<QJPagePlugin> &plugin)
{
    QJNode::setPlugin(plugin);
    if (!m_pendingImageURL.isEmpty() && plugin)
        setImageWithUrl(m_pendingImageURL);
}
