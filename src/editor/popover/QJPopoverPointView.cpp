/*
 * Draws a popover's chrome and runs its drags and hot keys. Painting turns y-up outlines from
 * QJPopoverPaths into Qt paths and fills them in layers. A press records the mouse and the
 * window's frame in a process-wide drag state; each move step then offsets that saved frame. The
 * first move step also detaches the popover and sets its direction to Detached. The next paint
 * turns that direction into a visible Done button, whose click closes the window and resets the
 * direction.
 */
#include "editor/popover/QJPopoverPointView.h"

#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPaths.h"
#include "editor/popover/QJPopoverWindow.h"
#include "editor/views/QJGradient.h"
#include "editor/views/QJKeyMap.h"
#include "editor/views/QJScreenCoordinates.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJFrameworkResources.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// One drag runs at a time in the whole process, whichever popover it moves.
struct DragState
{
    bool inResize = false;
    bool inMove = false;
    QPointF downPoint;
    QRectF downFrame;
};

// Releasing resets this, so a move with no press before it does nothing.
DragState &dragState()
{
    static DragState state;
    return state;
}

// A font of the platform's point size, one point to a pixel.
QFont chromeFont(const QWidget *widget, qreal size)
{
    // At 96 dpi, 14.5 becomes 14.5 * 72 / 96 = 10.875 points, which is 14.5 pixels.
    QFont font = widget->font();
    font.setPointSizeF(size * 72.0 / widget->logicalDpiY());
    return font;
}

const QJGradient &chromeGradient()
{
    static const QJGradient gradient({{0, QJGradient::white(0.1)}, {1, QJGradient::white(0.05)}});
    return gradient;
}

const QJGradient &contentGradient()
{
    static const QJGradient gradient({{0, QJGradient::white(0.9)}, {1, QJGradient::white(0.85)}});
    return gradient;
}

QJGradient highlightGradient(int direction)
{
    // The chrome is brighter when the direction is Below (0.6) than in any other direction (0.35);
    // it fades to 0.1 at the far end.
    const qreal alpha = direction == QJPopoverGeometry::Below ? 0.6 : 0.35;
    return QJGradient({{0, QJGradient::white(1, alpha)}, {1, QJGradient::white(1, 0.1)}});
}

} // namespace

QJPopoverPointView::QJPopoverPointView(QJPopoverWindow *window) : QWidget(window)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QGridLayout(this);
    // The content area: 26 to the sides and the bottom, 48 under the title.
    layout->setContentsMargins(int(QJPopoverGeometry::sideInset), int(QJPopoverGeometry::topInset),
                               int(QJPopoverGeometry::sideInset), int(QJPopoverGeometry::sideInset));
    // Made after the layout and never added to it, so it keeps its fixed geometry.
    m_closeButton = createCloseButton();
}

QPushButton *QJPopoverPointView::createCloseButton()
{
    // Placed in y-down coordinates, (25, 20): it keeps its distance to the left
    // and top edges as the view resizes.
    auto *button = new QPushButton(QStringLiteral("Done"), this);
    button->setGeometry(25, 20, 50, 26);
    button->setFlat(true);
    button->setFont(chromeFont(this, 11.5));
    button->setFocusPolicy(Qt::NoFocus);
    const QString up = QJFrameworkResources::pathForResource(QStringLiteral("SharpButton"), QStringLiteral("png"));
    const QString down =
        QJFrameworkResources::pathForResource(QStringLiteral("SharpButtonDown"), QStringLiteral("png"));
    button->setStyleSheet(QStringLiteral("QPushButton { border-image: url(%1); color: white; }"
                                         "QPushButton:pressed { border-image: url(%2); }")
                              .arg(up, down));
    button->hide();
    connect(button, &QPushButton::clicked, this, &QJPopoverPointView::doClose);
    return button;
}

QJPopoverWindow *QJPopoverPointView::popoverWindow() const
{
    return qobject_cast<QJPopoverWindow *>(window());
}

void QJPopoverPointView::setDirection(int direction)
{
    // Repaints only on a real change, since the close button's visibility and the arrow follow the
    // direction at paint time.
    if (direction == m_direction)
        return;
    m_direction = direction;
    update();
}

QRect QJPopoverPointView::contentRect() const
{
    // Derived from the layout margins set in the constructor, so it always agrees with where the
    // content view is placed.
    return rect().marginsRemoved(layout()->contentsMargins());
}

void QJPopoverPointView::addContentView(QWidget *view)
{
    // Every content view goes into cell (0, 0); setContentView removes the old one first.
    static_cast<QGridLayout *>(layout())->addWidget(view, 0, 0);
    view->show();
}

void QJPopoverPointView::removeContentView(QWidget *view)
{
    layout()->removeWidget(view);
    // This drops the view from the popover's widget tree without deleting it.
    view->setParent(nullptr);
}

void QJPopoverPointView::doClose()
{
    if (auto *popover = popoverWindow())
        popover->close();
    // Anything but Detached hides Done again at the next paint.
    setDirection(QJPopoverGeometry::Below);
}

void QJPopoverPointView::paintEvent(QPaintEvent *)
{
    const bool detached = m_direction == QJPopoverGeometry::Detached;
    // The button's visibility is set here, not in setDirection, so a view that starts out detached
    // also gets it on its first paint.
    if (m_closeButton->isVisible() != detached)
        m_closeButton->setVisible(detached);

    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const qreal h = height();
    // Each path is given the view's height, because the paths are built y-up and the painter draws
    // y-down.
    const QPainterPath outline = QJPopoverPaths::pathWithPoint(m_direction, bounds).toPainterPath(h);
    const QPainterPath highlight = QJPopoverPaths::highlightWithPoint(m_direction, bounds).toPainterPath(h);
    const QRectF content = QJPopoverGeometry::contentRectForFrameRect(bounds);
    const QPainterPath contentPath = QJPopoverPaths::pathForRect(content, 3).toPainterPath(h);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dark wide stroke, then a thin light one. The fill over them covers their inner halves,
    // leaving a light line inside a dark rim.
    painter.strokePath(outline, QPen(QJGradient::white(0, 0.5), 3));
    painter.strokePath(outline, QPen(QJGradient::white(1, 0.5), 1));
    painter.fillPath(outline, chromeGradient().brushFor(outline.boundingRect()));
    painter.fillPath(highlight, highlightGradient(m_direction).brushFor(highlight.boundingRect()));
    // Layers in order: chrome, top highlight, then the light content area over both.
    painter.fillPath(contentPath, contentGradient().brushFor(contentPath.boundingRect()));

    // The title strip: (25, h - 49, w - 50, 26) y-up.
    const QRectF title(25, 23, width() - 50, 26);
    painter.setFont(chromeFont(this, 14.5));
    painter.setPen(QJGradient::white(0));
    // A dark copy one pixel lower under the white text gives the title a shadow.
    painter.drawText(title.translated(0, 1), Qt::AlignCenter, window()->windowTitle());
    painter.setPen(QJGradient::white(1));
    painter.drawText(title, Qt::AlignCenter, window()->windowTitle());
}

void QJPopoverPointView::mousePressEvent(QMouseEvent *event)
{
    // Window coordinates are y-up from the window's bottom edge.
    const qreal y = window()->height() - mapTo(window(), event->position().toPoint()).y();
    DragState &drag = dragState();
    // The press's height in the window picks resize or move; exactly one flag is set per press.
    drag.inResize = QJPopoverGeometry::pressResizes(y);
    drag.inMove = !drag.inResize;
    drag.downPoint = QJScreenCoordinates::toYUp(event->globalPosition());
    // With no popover window the frame stays null, and resize refuses to run on a null frame.
    drag.downFrame = popoverWindow() ? popoverWindow()->frame() : QRectF();
}

void QJPopoverPointView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF mouse = QJScreenCoordinates::toYUp(event->globalPosition());
    if (dragState().inResize)
        resize(mouse);
    else if (dragState().inMove)
        move(mouse);
}

void QJPopoverPointView::mouseReleaseEvent(QMouseEvent *)
{
    dragState() = DragState();
}

void QJPopoverPointView::move(QPointF mouse)
{
    QJPopoverWindow *popover = popoverWindow();
    if (!popover || !popover->isVisible())
        return;
    const DragState &drag = dragState();
    // Measured from the press each time, not from the last step, so rounding does not build up. A
    // mouse 30 right of the press gives delta (-30, 0), and the frame moves 30 right.
    const QPointF delta = drag.downPoint - mouse;
    // A press with no movement returns here, so a plain click leaves the popover attached.
    if (delta.isNull())
        return;
    // The first movement tears the popover off.
    if (popover->parentWindow())
        popover->detachFromParent();
    setDirection(QJPopoverGeometry::Detached);
    const QRectF requested = drag.downFrame.translated(-delta);
    const auto visible = QJScreenCoordinates::visibleFrame(QJScreenCoordinates::screenOf(popover));
    popover->setFrame(QJPopoverGeometry::restrictedMoveFrameFromFrame(requested, drag.downFrame, visible));
}

void QJPopoverPointView::resize(QPointF mouse)
{
    QJPopoverWindow *popover = popoverWindow();
    const DragState &drag = dragState();
    const qreal dy = drag.downPoint.y() - mouse.y();
    // In y-up coordinates a downward drag lowers mouse.y, so dy is positive and the requested
    // height grows by it.
    if (dy == 0 || !popover || drag.downFrame.isNull())
        return;
    // Dragging down makes it taller.
    QRectF requested = drag.downFrame;
    requested.setHeight(requested.height() + dy);
    const auto visible = QJScreenCoordinates::visibleFrame(QJScreenCoordinates::screenOf(popover));
    popover->setFrame(QJPopoverGeometry::restrictedResizeFrameFromFrame(requested, drag.downFrame, visible));
}

void QJPopoverPointView::keyPressEvent(QKeyEvent *event)
{
    if (!handleKeyCode(event->key(), event->modifiers(), QJKeyMap::capsLockOf(*event)))
        QWidget::keyPressEvent(event);
}

bool QJPopoverPointView::handleKeyCode(int key, Qt::KeyboardModifiers modifiers, bool capsLock)
{
    QJPopoverWindow *popover = popoverWindow();
    // Hot keys work only while attached.
    if (!popover || !popover->parentWindow())
        return false;
    auto page = QJCairnsKitPlugin::pageForWindow(popover->parentWindow());
    if (!page)
        page = QJCairnsKitPlugin::mainPage();
    auto *views = QJCairnsKitPluginViews::of(page.get());
    if (!views)
        return false;
    // Escape is checked before the modifier test, so it closes the popovers even with modifiers
    // held.
    if (key == Qt::Key_Escape) {
        views->doCloseAllPopovers();
        return true;
    }
    if (!QJKeyMap::hasNoModifiers(modifiers, capsLock))
        return false;
    auto &defaults = QJUserDefaults::standard();
    const QString devToolsKey = QString::fromLatin1(QJKeyMap::devToolsKey);
    switch (key) {
    case Qt::Key_S:
    case Qt::Key_E:
        views->doPopoverCairnsLibrary();
        return true;
    case Qt::Key_T:
        views->doPopoverTemplatesLibrary();
        return true;
    case Qt::Key_M:
        views->doPopoverMediaLibrary();
        return true;
    case Qt::Key_R:
        // Reload is active only while the developer-tools default is on; otherwise the key goes on
        // to standard handling.
        if (!defaults.boolForKey(devToolsKey))
            return false;
        page->doDevReloadLibrary();
        return true;
    case Qt::Key_D:
        // Toggles the developer tools and still goes on to the standard handling.
        defaults.setObject(devToolsKey, defaults.boolForKey(devToolsKey) ? 0 : 1);
        return false;
    default:
        return false;
    }
}
