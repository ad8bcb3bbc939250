/*
 * Shows an image element's layer, rebuilt from every setting of the element, in a canvas widget
 * over the preview, and fades it by animating the canvas's paint opacity. install registers a
 * factory that makes one view per node; setNode makes the layer on first use, and
 * attachToMainWrapperView moves the canvas into the wrapper and, if followSuperviewSize was
 * called, keeps it the wrapper's size through an event filter. show builds a fresh layer and fades
 * in; hide fades out and, after doneDelaySeconds, tells the element it may take the view away,
 * which remove does by hiding and unparenting the canvas. A trackpad rotation on the canvas is
 * written straight into the element's rotation.
 */
#include "editor/views/QJNodeImageEditView.h"

#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "foundation/QJScheduler.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNodeImage.h"

#include <QEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

// The widget the layer tree is painted in. Presses are taken so that the
// release comes here too; releases and wheel turns end here.
class ImageEditCanvas : public QWidget
{
public:
    // The view must outlive the canvas that refers to it: the view's destructor deletes the
    // canvas, and a canvas deleted first by its parent only leaves the view's guarded pointer
    // null.
    ImageEditCanvas(QJNodeImageEditView &owner) : m_owner(owner)
    {
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

    // The paint opacity that fadeTo's animation drives between 0 and 1; starting at 0, the first
    // show fades in from nothing.
    double displayOpacity = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &layer = m_owner.imageLayer();
        // Before setup has made a layer the canvas paints nothing.
        if (!layer)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(displayOpacity);
        // The layer's y-up bounds (0, 0, w, h) fill the widget.
        painter.translate(0, height());
        layer->renderInOwnSpace(painter, QJLayer::Decorations::Include);
    }
    // Qt passes ignored mouse and wheel events on to the parent widget, the wrapper once attached;
    // accepting them keeps them there.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            auto *gesture = static_cast<QNativeGestureEvent *>(event);
            // Example: a 10° clockwise turn arrives as +10 and turns the element by −10; other
            // native gestures fall through to QWidget.
            if (gesture->gestureType() == Qt::RotateNativeGesture) {
                // Qt reports clockwise degrees as positive; the element's
                // rotation turns counter-clockwise.
                m_owner.rotateWithDegrees(-gesture->value());
                return true;
            }
        }
        return QWidget::event(event);
    }

private:
    QJNodeImageEditView &m_owner;
};

// Keeps the canvas as large as its superview.
class FollowSize : public QObject
{
public:
    // Parented to the canvas, so the filter is deleted with it, and Qt stops calling a deleted
    // filter.
    FollowSize(QJNodeImageEditView &owner, QObject *parent) : QObject(parent), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resizes matter: a 300×200 parent gives the frame (0, 0, 300, 200).
        if (event->type() == QEvent::Resize)
            m_owner.setFrame(QRectF(QPointF(0, 0), static_cast<QWidget *>(watched)->size()));
        // False lets the watched widget handle the event as usual.
        return false;
    }

private:
    QJNodeImageEditView &m_owner;
};

} // namespace

// The canvas starts without a parent and hidden; the view owns it until it is attached.
QJNodeImageEditView::QJNodeImageEditView() : m_widget(new ImageEditCanvas(*this))
{
    m_widget->setObjectName(QStringLiteral("nodeImageEditView"));
    m_widget->hide();
}

QJNodeImageEditView::~QJNodeImageEditView()
{
    // Still attached (or never attached): the canvas refers to this view.
    delete m_widget;
}

void QJNodeImageEditView::install()
{
    // Each call of the factory makes a new view bound to its node; the model is given only the
    // overlay interface.
    QJImageEditOverlay::setFactory([](const std::shared_ptr<QJNodeImage> &node) {
        auto view = std::make_shared<QJNodeImageEditView>();
        view->setNode(node);
        return std::static_pointer_cast<QJImageEditOverlay>(view);
    });
}

void QJNodeImageEditView::setup()
{
    // Replaces any earlier layer and its state; the bounds take the canvas's current size until
    // setFrame changes them.
    m_imageLayer = QJImageLayer::make();
    if (m_widget)
        m_imageLayer->setBounds(QRectF(QPointF(0, 0), m_widget->size()));
}

void QJNodeImageEditView::setNode(const std::shared_ptr<QJNodeImage> &node)
{
    m_node = node;
    // The layer is made here only once; after that only show replaces it.
    if (!m_imageLayer)
        setup();
    // Only the picture is copied here; the other settings wait for refresh.
    if (node)
        m_imageLayer->setImage(node->image());
}

void QJNodeImageEditView::refresh()
{
    const auto image = node();
    // Without a layer, or with the element gone, the call does nothing.
    if (!m_imageLayer || !image)
        return;
    QJImageLayer &layer = *m_imageLayer;
    // Every setting is copied first and the layer is rebuilt once, by the single refresh at the
    // end.
    layer.setImage(image->image());
    layer.setImageScaleMode(image->imageScaleMode());
    layer.setImageScale(image->imageScale());
    layer.setImageMaxWidthEnable(image->imageMaxWidthEnable());
    layer.setImageMaxHeightEnable(image->imageMaxHeightEnable());
    layer.setImageMaxWidth(image->imageMaxWidth());
    layer.setImageMaxHeight(image->imageMaxHeight());
    layer.setImageRotation(image->imageRotation());
    layer.setImageBorderWidth(image->imageBorderWidth());
    layer.setImageBorderColor(image->imageBorderColor());
    layer.setImageShadowColor(image->imageShadowColor());
    layer.setImageShadowAlpha(image->imageShadowOpacity());
    layer.setImageShadowBlur(image->imageShadowBlur());
    layer.setImageShadowOffsetX(image->imageShadowOffsetX());
    layer.setImageShadowOffsetY(image->imageShadowOffsetY());
    layer.refresh();
    if (m_widget)
        m_widget->update();
}

void QJNodeImageEditView::setFrame(const QRectF &frame)
{
    // toRect rounds for the widget while the layer keeps the fraction: a width of 99.6 gives a
    // 100-wide widget and a 99.6-wide layer.
    if (m_widget)
        m_widget->setGeometry(frame.toRect());
    if (m_imageLayer) {
        // The layer sits at the canvas's origin, so only the frame's size carries over.
        m_imageLayer->setBounds(QRectF(QPointF(0, 0), frame.size()));
        m_imageLayer->refresh();
    }
    if (m_widget)
        m_widget->update();
}

void QJNodeImageEditView::followSuperviewSize()
{
    // Remembered so that attachToMainWrapperView installs the size filter on the new parent after
    // it moves the canvas.
    m_followsSuperview = true;
    // An unparented canvas gets no filter now; attaching adds it later.
    if (QWidget *parent = m_widget ? m_widget->parentWidget() : nullptr)
        parent->installEventFilter(new FollowSize(*this, m_widget));
}

void QJNodeImageEditView::attachToMainWrapperView(const std::shared_ptr<QJPagePlugin> &plugin)
{
    // A plugin of another type casts to null; with no wrapper or no canvas the view stays where it
    // is.
    auto *views = QJCairnsKitPluginViews::of(dynamic_cast<QJCairnsKitPlugin *>(plugin.get()));
    QWidget *wrapper = views ? views->mainWrapperView() : nullptr;
    if (!wrapper || !m_widget)
        return;
    // The wrapper now owns the canvas and deletes it with itself unless remove unparents it first;
    // setParent leaves the widget hidden until show.
    m_widget->setParent(wrapper);
    if (m_followsSuperview) {
        wrapper->installEventFilter(new FollowSize(*this, m_widget));
        // Sized at once, because the filter only reacts to later resizes.
        setFrame(QRectF(QPointF(0, 0), wrapper->size()));
    }
    // Raised above the wrapper's other children so that the picture lies over them.
    m_widget->raise();
}

void QJNodeImageEditView::show()
{
    // setup makes a brand-new layer on each show, so nothing of an earlier layer is kept.
    setup();
    m_imageLayer->setOpacity(0);
    refresh();
    if (m_widget) {
        m_widget->show();
        // The first, synchronous paint happens with the layer at opacity 0; the layer then goes to
        // 1, and the visible change comes only from the canvas fade.
        m_widget->repaint();
    }
    m_imageLayer->refresh();
    m_imageLayer->setOpacity(1);
    fadeTo(1);
}

void QJNodeImageEditView::hide()
{
    if (m_imageLayer) {
        // The background becomes a fully transparent grey and the layer's opacity 0 before the
        // canvas fade starts.
        m_imageLayer->setBackgroundColor(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 0));
        m_imageLayer->setOpacity(0);
    }
    fadeTo(0);
    // The element removes the view once the fade is over; an element gone by
    // then drops the call.
    std::weak_ptr<QJNodeImage> element = m_node;
    // With doneDelaySeconds 0.5 and fadeMilliseconds 250, the element hears back about 250 ms
    // after the fade has ended.
    QJScheduler::shared().scheduleTimer(doneDelaySeconds, [element] {
        if (const auto image = element.lock())
            image->imageEditingViewDone();
    });
}

void QJNodeImageEditView::remove()
{
    if (m_widget) {
        m_widget->hide();
        // Unparented, the canvas is owned by this view again and deleted with it; the layer and
        // the node are kept.
        m_widget->setParent(nullptr);
    }
}

void QJNodeImageEditView::rotateWithDegrees(double degrees)
{
    const auto image = node();
    if (!image || !m_imageLayer)
        return;
    // Example: an element at 30 turned 10° clockwise (gesture +10, passed as −10) gets 20, set on
    // the layer first and then stored in the element.
    const float rotation = image->imageRotation() + float(degrees);
    m_imageLayer->setImageRotation(rotation);
    m_imageLayer->refresh();
    image->setImageRotation(rotation);
    if (m_widget)
        m_widget->update();
}

void QJNodeImageEditView::fadeTo(double opacity)
{
    // m_widget only ever holds the ImageEditCanvas made in the constructor; a deleted canvas
    // leaves it null and the fade is skipped.
    auto *canvas = static_cast<ImageEditCanvas *>(m_widget.data());
    if (!canvas)
        return;
    // A running fade deletes itself when stopped (DeleteWhenStopped), and the new one starts from
    // the opacity it had reached.
    if (m_fade)
        m_fade->stop();
    auto *fade = new QVariantAnimation(canvas);
    fade->setStartValue(canvas->displayOpacity);
    fade->setEndValue(opacity);
    fade->setDuration(fadeMilliseconds);
    // The canvas as context object means no step arrives after the canvas is gone.
    QObject::connect(fade, &QVariantAnimation::valueChanged, canvas, [canvas](const QVariant &value) {
        canvas->displayOpacity = value.toDouble();
        canvas->update();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
