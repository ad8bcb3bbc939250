/*
 * Lays out the editor area and the side view, and slides the side view in and out. setViews and
 * every resize place both children by hand: the side view rests at the right edge, and the editor
 * area is narrowed by the side view's width only while it shows. Showing and hiding each fill the
 * one parallel group with two fresh property animations, one moving the side view and one resizing
 * the editor area, and start it. Hiding also schedules finishHideSideView after the delay, so the
 * side view is hidden only once it has slid off.
 */
#include "editor/views/QJEditorAreaView.h"

#include <QEasingCurve>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace {

// The ease-in-ease-out timing of the platform's animations.
QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

QJEditorAreaView::QJEditorAreaView(QWidget *parent)
    : QWidget(parent), m_slide(new QParallelAnimationGroup(this))
{
}

void QJEditorAreaView::setViews(QWidget *mainWrapperView, QWidget *sideView)
{
    m_mainWrapperView = mainWrapperView;
    m_sideView = sideView;
    layoutViews();
}

void QJEditorAreaView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running slide would keep writing its old geometry over the new layout, so it is stopped
    // first.
    m_slide->stop();
    layoutViews();
}

void QJEditorAreaView::layoutViews()
{
    if (!m_mainWrapperView || !m_sideView)
        return;
    const int w = width();
    const int h = height();
    const bool sideShown = !m_sideView->isHidden();
    // Example: at width 1000 with the side view shown, the editor area is 710 wide; the side view
    // is placed at x 710 even while hidden.
    m_mainWrapperView->setGeometry(0, 0, sideShown ? w - sideViewWidth : w, h);
    m_sideView->setGeometry(w - sideViewWidth, 0, sideViewWidth, h);
}

void QJEditorAreaView::animate(QWidget *view, const QByteArray &property, const QVariant &end)
{
    auto *animation = new QPropertyAnimation(view, property);
    animation->setDuration(slideDuration);
    animation->setEasingCurve(easeInEaseOut());
    animation->setEndValue(end);
    m_slide->addAnimation(animation);
}

void QJEditorAreaView::showSideView()
{
    if (!m_mainWrapperView || !m_sideView)
        return;
    const int w = width();
    const int h = m_mainWrapperView->height();
    m_slide->stop();
    // Clearing deletes the previous slide's animations, so the group holds only this slide's two.
    m_slide->clear();
    // It starts just outside the right edge and slides in.
    m_sideView->setGeometry(w, 0, sideViewWidth, h);
    m_sideView->show();
    m_sideView->raise();
    animate(m_sideView, "pos", QPoint(w - sideViewWidth, 0));
    animate(m_mainWrapperView, "size", QSize(w - sideViewWidth, h));
    m_slide->start();
}

void QJEditorAreaView::hideSideView()
{
    if (!m_mainWrapperView || !m_sideView)
        return;
    const int w = width();
    m_slide->stop();
    m_slide->clear();
    // The side view is put back at its resting place first, so the slide starts from there even if
    // an earlier slide was cut short.
    m_sideView->move(w - sideViewWidth, 0);
    animate(m_mainWrapperView, "size", QSize(w, m_mainWrapperView->height()));
    animate(m_sideView, "pos", QPoint(w, 0));
    m_slide->start();
    m_finishHide.schedule(hideDelay, [this] { finishHideSideView(); });
}

void QJEditorAreaView::finishHideSideView()
{
    if (m_sideView)
        m_sideView->hide();
    // A resize may have cut the slide short: the editor area takes the width.
    if (m_slide->state() != QAbstractAnimation::Running)
        layoutViews();
}
