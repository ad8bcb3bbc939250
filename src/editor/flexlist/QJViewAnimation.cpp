/*
 * A process-wide stack of groups supplies the duration and curve for frame changes made while a
 * group's closure runs; setFrame turns such a change into a named geometry animation parented to
 * the view, and frame() reads that animation's end value while it runs.
 */
#include "editor/flexlist/QJViewAnimation.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace {

struct Group
{
    double seconds;
    QEasingCurve::Type curve;
};
QList<Group> &groups()
{
    static QList<Group> stack;
    return stack;
}

const char *const animationName = "QJViewAnimationFrame";

QPropertyAnimation *runningAnimation(const QWidget *view)
{
    auto *animation = view->findChild<QPropertyAnimation *>(QLatin1String(animationName), Qt::FindDirectChildrenOnly);
    return animation && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

} // namespace

void QJViewAnimation::group(double seconds, QEasingCurve::Type curve, const std::function<void()> &changes)
{
    groups().append({seconds, curve});
    changes();
    groups().removeLast();
}

double QJViewAnimation::currentDuration()
{
    return groups().isEmpty() ? 0 : groups().last().seconds;
}

void QJViewAnimation::setFrame(QWidget *view, const QRect &frame, bool animate)
{
    if (!view)
        return;
    // Stopping and deleting first keeps at most one named animation per view, so an older
    // animation can never undo a new frame or an instant set.
    if (auto *old = view->findChild<QPropertyAnimation *>(QLatin1String(animationName), Qt::FindDirectChildrenOnly)) {
        old->stop();
        delete old;
    }
    const double seconds = currentDuration();
    if (!animate || seconds <= 0 || view->geometry() == frame) {
        view->setGeometry(frame);
        return;
    }
    auto *animation = new QPropertyAnimation(view, "geometry", view);
    animation->setObjectName(QLatin1String(animationName));
    // Seconds to milliseconds: a 0.25 s group gives 250 ms.
    animation->setDuration(int(seconds * 1000));
    animation->setEasingCurve(groups().last().curve);
    animation->setEndValue(frame);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect QJViewAnimation::frame(const QWidget *view)
{
    if (const QPropertyAnimation *animation = runningAnimation(view))
        return animation->endValue().toRect();
    return view->geometry();
}
