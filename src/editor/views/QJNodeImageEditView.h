#pragma once

#include "nodes/QJImageEditOverlay.h"
#include "nodes/image/QJImageLayer.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QJNodeImage;
class QVariantAnimation;

// The image element's live picture while it is edited in place: its layer
// tree (QJImageLayer) with every setting of the element, painted over the
// preview. It fades in on show and out on hide, follows each settings change
// and takes the trackpad's rotation gesture; clicks and scrolling over it go
// no further. The page model owns it through its overlay interface; the
// widget is owned by the preview's wrapper once attached, so the model holds
// it guarded. Main thread.
class QJNodeImageEditView : public QJImageEditOverlay
{
public:
    QJNodeImageEditView();
    ~QJNodeImageEditView() override;

    // Installs this view as the image element's in-place editor.
    static void install();

    // A new layer on every call.
    void setup();
    void setNode(const std::shared_ptr<QJNodeImage> &node);
    std::shared_ptr<QJNodeImage> node() const { return m_node.lock(); }
    const std::shared_ptr<QJImageLayer> &imageLayer() const { return m_imageLayer; }
    // Degrees counter-clockwise, added to the element's rotation (no undo).
    void rotateWithDegrees(double degrees);

    void bind(const std::shared_ptr<QJNodeImage> &node) override { setNode(node); }
    void setFrame(const QRectF &frame) override;
    void followSuperviewSize() override;
    void attachToMainWrapperView(const std::shared_ptr<QJPagePlugin> &plugin) override;
    void show() override;
    void hide() override;
    void remove() override;
    void refresh() override;

    QWidget *widget() const { return m_widget; }
    // How long the 0→1 and 1→0 fades take; the element's removal waits 0.5 s.
    static constexpr int fadeMilliseconds = 250;
    static constexpr double doneDelaySeconds = 0.5;

private:
    void fadeTo(double opacity);

    std::weak_ptr<QJNodeImage> m_node;
    std::shared_ptr<QJImageLayer> m_imageLayer;
    QPointer<QWidget> m_widget;
    QPointer<QVariantAnimation> m_fade;
    bool m_followsSuperview = false;
};
