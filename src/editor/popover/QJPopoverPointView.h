#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class QJPopoverWindow;
class QPushButton;

// The popover's frame view: draws the dark chrome with its arrow, the title
// and the light content area, shows "Done" while detached, runs the move and
// resize drags, and answers the library hot keys while attached.
class QJPopoverPointView : public QWidget
{
    Q_OBJECT

public:
    explicit QJPopoverPointView(QJPopoverWindow *window);

    int direction() const { return m_direction; }
    void setDirection(int direction);
    QPushButton *closeButton() const { return m_closeButton; }

    // The content area inside the chrome, in Qt's coordinates of the view.
    QRect contentRect() const;
    void addContentView(QWidget *view);
    void removeContentView(QWidget *view);

    // One step of a drag to a mouse position (y-up screen coordinates). The
    // widget's own move and resize stay reachable beside them.
    using QWidget::move;
    using QWidget::resize;
    void move(QPointF mouse);
    void resize(QPointF mouse);
    // A library hot key, read as the editor's key map reads keys (Qt key
    // codes; Caps Lock counts as a modifier). False when it is not handled
    // here, so it goes on to the standard key handling.
    bool handleKeyCode(int key, Qt::KeyboardModifiers modifiers, bool capsLock);

public slots:
    void doClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *createCloseButton();
    QJPopoverWindow *popoverWindow() const;

    int m_direction = 0;
    QPushButton *m_closeButton = nullptr;
};
