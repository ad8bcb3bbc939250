#pragma once

#include <QRectF>

#include <functional>
#include <memory>

class QJNodeImage;
class QJPagePlugin;

// The in-place image editor shown over the preview while an image element is
// edited, as the page model reaches it. The editor layer implements it and
// installs the factory; without a factory nothing is attached and editing
// shows the preview only. Main thread.
class QJImageEditOverlay
{
public:
    using Factory = std::function<std::shared_ptr<QJImageEditOverlay>(const std::shared_ptr<QJNodeImage> &node)>;

    virtual ~QJImageEditOverlay() = default;

    // Binds the overlay to the element whose settings it shows and edits.
    virtual void bind(const std::shared_ptr<QJNodeImage> &node) = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    // Makes the overlay follow its superview's width and height.
    virtual void followSuperviewSize() = 0;
    // Adds the overlay to the page's main wrapper view.
    virtual void attachToMainWrapperView(const std::shared_ptr<QJPagePlugin> &plugin) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Removes the overlay from its superview.
    virtual void remove() = 0;
    // Reads the element's settings again and redraws.
    virtual void refresh() = 0;

    // A new overlay for the element; none without a factory.
    static std::shared_ptr<QJImageEditOverlay> overlayWithNode(const std::shared_ptr<QJNodeImage> &node);
    // Installs the editor's factory; an empty one removes it.
    static void setFactory(Factory factory);
};
