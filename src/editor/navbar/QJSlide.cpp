/*
 * Implements the view-mode switch's track. It reads the stored mode from user defaults and places
 * the child knob there. On a click, or when the knob reports a release through setIndex, it stores
 * the new mode, animates the knob onto its zone and asks the page plugin to update the view mode.
 * Zone and knob arithmetic comes from QJSlideRules. The track paints three nested rounded
 * rectangles and the three zone icons at reduced opacity; its images and edge gradient are loaded
 * once and shared with the knob.
 */
#include "editor/navbar/QJSlide.h"

#include "editor/navbar/QJSlideRules.h"
#include "editor/navbar/QJSlideTab.h"
#include "editor/views/QJGradient.h"
#include "editor/views/QJRoundRect.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJFrameworkResources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

QImage imageNamed(const char *name)
{
    const QString path = QJFrameworkResources::pathForResource(QLatin1String(name), QStringLiteral("png"));
    // A missing resource gives a null image.
    return path.isNull() ? QImage() : QImage(path);
}

// Where each zone's icon lies on the track, y-up.
constexpr qreal iconSize = 22;
constexpr qreal iconBottom = 1;
constexpr qreal iconXs[] = {9, 49, 89};

} // namespace

QJSlide::QJSlide(QWidget *parent) : QWidget(parent)
{
    const QString key = QStringLiteral("cairnsEditViewMode");
    const QJUserDefaults &defaults = QJUserDefaults::standard();
    // Falls back to 2 only when nothing is stored; a stored value outside 1..3 is kept as the
    // index.
    const int mode = defaults.objectForKey(key).isValid() ? static_cast<int>(defaults.integerForKey(key)) : 2;
    m_index = mode;
    // Fixed at 120 by 26, which matches the zone boundaries at 40 and 80 that QJSlideRules uses.
    setFixedSize(sizeHint());
    m_tab = new QJSlideTab(this);
    // For a stored mode outside 1..3, the knob starts at x 0.
    m_tab->setOrigin(QJSlideRules::knobOrigin(mode).value_or(QPointF(0, QJSlideRules::knobBottom)));
    m_knobAnimation = new QPropertyAnimation(m_tab, "pos", this);
    m_knobAnimation->setDuration(200);
}

void QJSlide::setIndex(int mode)
{
    // Stored before the range check, so a mode outside 0..3 still becomes the index while the knob
    // stays where it is.
    m_index = QJSlideRules::storedIndex(mode);
    if (const auto origin = QJSlideRules::knobOrigin(m_index)) {
        // The knob is set at its target only to read the target's Qt position, then moved back to
        // start so the animation runs from where it was; e.g. going from mode 1 to 3 slides it
        // from x 0 to x 80.
        const QPoint start = m_tab->pos();
        m_tab->setOrigin(*origin);
        m_knobAnimation->stop();
        m_knobAnimation->setStartValue(start);
        m_knobAnimation->setEndValue(m_tab->pos());
        m_tab->move(start);
        m_knobAnimation->start();
    }
    // The plugin is told even when the knob did not move; once the plugin is gone, nothing is
    // told.
    if (const auto plugin = m_plugin.lock())
        plugin->updateViewMode();
}

void QJSlide::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here.
    event->accept();
}

void QJSlide::mouseReleaseEvent(QMouseEvent *event)
{
    // A release on the track itself picks the zone under it: x 30 gives 1, 50 gives 2 and 100
    // gives 3.
    setIndex(QJSlideRules::modeForTrackClick(event->position().x()));
}

void QJSlide::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const qreal h = height();
    const auto fill = [&](const QRectF &rect, float radius, const QJGradient &gradient) {
        // Each rounded rectangle is built y-up and converted with the widget's height into Qt's
        // coordinates.
        const QPainterPath path = QJRoundRect::roundRect(rect, radius).toPainterPath(h);
        painter.fillPath(path, gradient.brushFor(path.boundingRect()));
    };
    fill(bounds, 3, outlineGrad());
    fill(bounds.adjusted(1, 1, -1, -1), 3, edgeGrad());
    fill(bounds.adjusted(2, 2, -2, -2), 2, backgroundGrad());
    // Only the track's icons are dimmed; the knob paints with its own painter at full opacity.
    painter.setOpacity(0.35);
    const QImage *images[] = {&imageLeft(), &imageMiddle(), &imageRight()};
    for (int i = 0; i < 3; ++i)
        painter.drawImage(QRectF(iconXs[i], h - iconBottom - iconSize, iconSize, iconSize), *images[i]);
}

const QImage &QJSlide::imageLeft()
{
    // Loaded once on first use; the knob draws these same images.
    static const QImage image = imageNamed("slideLeft");
    return image;
}

const QImage &QJSlide::imageMiddle()
{
    static const QImage image = imageNamed("slideMiddle");
    return image;
}

const QImage &QJSlide::imageRight()
{
    static const QImage image = imageNamed("slideRight");
    return image;
}

const QJGradient &QJSlide::outlineGrad()
{
    static const QJGradient gradient({{0, QJGradient::white(0, 0)}, {1, QJGradient::white(60 / 255.0)}});
    return gradient;
}

const QJGradient &QJSlide::edgeGrad()
{
    static const QJGradient gradient({{0, QJGradient::white(30 / 255.0)}, {1, QJGradient::white(40 / 255.0)}});
    return gradient;
}

const QJGradient &QJSlide::backgroundGrad()
{
    static const QJGradient gradient({{0, QJGradient::white(40 / 255.0)}, {1, QJGradient::white(60 / 255.0)}});
    return gradient;
}
