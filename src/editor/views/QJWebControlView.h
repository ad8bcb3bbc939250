#pragma once

#include <QPointF>
#include <QWidget>

// The editing surface over the preview: transparent, as large as the document,
// inside a viewport-sized clipping widget and moved by the negated scroll
// position, so that its coordinates are document coordinates. It takes the
// mouse in place of the web view; wheel events go on to the web view.
class QJWebControlView : public QWidget
{
    Q_OBJECT

public:
    explicit QJWebControlView(QWidget *clip);

signals:
    void pressed(QPointF documentPoint);
    void released(QPointF documentPoint);
    void wheelTurned(QPoint angleDelta);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
