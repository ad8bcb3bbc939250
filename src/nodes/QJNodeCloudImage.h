#pragma once

#include "nodes/QJNodeCloud.h"

#include <atomic>

// The cloud image element: a cloud element for a picture item. The editor
// shows the service's picture straight from its address, with no fetch; the
// published page has the runtime save the picture into the page's cloud cache
// folder and shows it from there, inside the image element's centring wrapper.
class QJNodeCloudImage : public QJNodeCloud
{
public:
    explicit QJNodeCloudImage(Key key) : QJNodeCloud(key) {}
    ~QJNodeCloudImage() override;

    const char *elementName() const override { return "CloudImage"; }

    // The picture's file extension, set by the drop; read and written under
    // the element's lock. None until set.
    QString extension() const;
    void setExtension(const QString &value);

    // The picture's address "%@/image.%@"; none without an address, or with
    // an extension or post id that is no safe picture name (logged once).
    QString cloudContent() const override;
    QUrl dropImageURL() const override;
    QString cloudTitle() const override;
    QString placeholderKind() const override { return QStringLiteral("cloudImage"); }

    QString innerPreview() override;
    QString innerHTML() const override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;

    const QJNodeFieldTable &fieldTable() const override;
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;

private:
    // Whether the address, extension and post id make a safe picture name;
    // the first refusal of an element is logged.
    bool hasPictureName() const;

    // Guards the extension; taken alone, never while calling out.
    mutable std::mutex m_extensionLock;
    QString m_extension;
    mutable std::atomic<bool> m_refusalLogged{false};
};
