/*
 * Keeps a frameless popover window and its frame view together and makes "attached" work. An
 * attached popover has a parent window, watched through an event filter. The filter shifts the
 * popover by each of the parent's moves, and the parent is set as the native transient parent.
 * Detaching removes both, and it runs on close, on destruction and before any new attach. Frames
 * go through QJScreenCoordinates as y-up rectangles.
 */
#include "editor/popover/QJPopoverWindow.h"

#include "editor/popover/QJPopoverGeometry.h"
#include "editor/popover/QJPopoverPointView.h"
#include "editor/views/QJScreenCoordinates.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

std::unique_ptr<QJPopoverWindow> QJPopoverWindow::popoverWindowWithContentSize(QSizeF contentSize,
                                                                               const QRectF &targetRect,
                                                                               int direction)
{
    // The target and direction place the content rectangle; the constructor grows it into the
    // window frame.
    const QRectF content = QJPopoverGeometry::popoverRectForSize(contentSize, targetRect, direction);
    return std::unique_ptr<QJPopoverWindow>(new QJPopoverWindow(content));
}

QJPopoverWindow::QJPopoverWindow(const QRectF &contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
{
    // Clear around the chrome: without a compositing manager the corners
    // show black, which is why tests grab the widget rather than the screen.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pointView = new QJPopoverPointView(this);
    layout->addWidget(m_pointView);
    setFrame(QJPopoverGeometry::frameRectForContentRect(contentRect));
}

QJPopoverWindow::~QJPopoverWindow()
{
    // Removes the event filter from a parent that may outlive this window.
    detachFromParent();
}

void QJPopoverWindow::setContentView(QWidget *view)
{
    // Setting the same view again must not remove it and add it back.
    if (view == m_childContentView)
        return;
    if (m_childContentView)
        m_pointView->removeContentView(m_childContentView);
    m_childContentView = view;
    if (view)
        m_pointView->addContentView(view);
}

QRectF QJPopoverWindow::frame() const
{
    return QJScreenCoordinates::toYUp(QRectF(geometry()));
}

void QJPopoverWindow::setFrame(const QRectF &frame)
{
    // Rounded to whole pixels by toRect, so frame() may differ slightly from the value set.
    setGeometry(QJScreenCoordinates::fromYUp(frame).toRect());
}

void QJPopoverWindow::setHeightFixedPosition(float height)
{
    setFrame(QJPopoverGeometry::withHeightFixedPosition(frame(), height));
    update();
}

void QJPopoverWindow::checkHeight()
{
    const auto visible = QJScreenCoordinates::visibleFrame(QJScreenCoordinates::screenOf(this));
    setFrame(QJPopoverGeometry::checkHeight(frame(), visible));
}

void QJPopoverWindow::attachToWindow(QWidget *window)
{
    // Detaching first means at most one parent is ever filtered.
    detachFromParent();
    if (!window)
        return;
    m_parentWindow = window;
    m_parentPosition = window->pos();
    window->installEventFilter(this);
    // winId() creates the native window, so windowHandle() is non-null for the call below.
    winId(); // the native window carries the transient parent
    if (window->windowHandle())
        windowHandle()->setTransientParent(window->windowHandle());
}

void QJPopoverWindow::detachFromParent()
{
    if (m_parentWindow)
        m_parentWindow->removeEventFilter(this);
    m_parentWindow = nullptr;
    if (windowHandle())
        windowHandle()->setTransientParent(nullptr);
}

void QJPopoverWindow::closeEvent(QCloseEvent *event)
{
    detachFromParent();
    QWidget::closeEvent(event);
}

bool QJPopoverWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parentWindow && event->type() == QEvent::Move) {
        const QPoint position = m_parentWindow->pos();
        // The popover moves by the parent's offset: a parent going from (100, 100) to (130, 90)
        // moves the popover by (30, -10).
        move(pos() + position - m_parentPosition);
        m_parentPosition = position;
    }
    // The event goes on to the parent unchanged; the filter only watches it.
    return QWidget::eventFilter(watched, event);
}
