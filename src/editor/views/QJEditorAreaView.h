#pragma once

#include "foundation/QJScheduler.h"

#include <QPointer>
#include <QWidget>

class QParallelAnimationGroup;

// The area under the navigation bar: the editor area (the wrapper around the
// preview) and the side view, which slides in from the right edge and out
// again. The side view is 290 wide; while it shows, the editor area gives up
// that width.
class QJEditorAreaView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sideViewWidth = 290;
    static constexpr int slideDuration = 350;   // ms
    static constexpr double hideDelay = 0.2;    // s, before a hiding side view is hidden

    explicit QJEditorAreaView(QWidget *parent = nullptr);

    // The two children it places; set once, after the interface is built.
    void setViews(QWidget *mainWrapperView, QWidget *sideView);

    void showSideView();
    void hideSideView();
    void finishHideSideView();
    // The running or last slide: tests jump it to its end.
    QParallelAnimationGroup *slide() const { return m_slide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutViews();
    void animate(QWidget *view, const QByteArray &property, const QVariant &end);

    QPointer<QWidget> m_mainWrapperView;
    QPointer<QWidget> m_sideView;
    QParallelAnimationGroup *m_slide = nullptr; // a child
    QJOneShotTimer m_finishHide;
};
