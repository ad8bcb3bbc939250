#pragma once

#include <QPointF>
#include <QWidget>

class QJGradient;

// The view-mode switch's knob. It follows a drag within the track and, on
// release, has the switch choose the mode of the zone it stands in.
class QJSlideTab : public QWidget
{
    Q_OBJECT

public:
    explicit QJSlideTab(QWidget *parent = nullptr);

    bool isDown() const { return m_down; }
    void setDown(bool down);
    // The knob's origin in the switch's y-up coordinates.
    QPointF origin() const;
    void setOrigin(QPointF origin);

    static const QJGradient &edgeGrad();
    static const QJGradient &bgGrad();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_down = false;
    QPointF m_downPoint;
    QPointF m_downOrigin;
};
