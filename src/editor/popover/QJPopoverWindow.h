#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QJPopoverPointView;

// A library popover: a frameless, translucent tool window whose frame view
// draws the chrome around the content view. It is made once and reused;
// closing only hides it.
//
// Qt has no child windows, so "attached" is kept here: an attached popover
// has the editor window as its transient parent and follows that window's
// moves; detaching stops both. Frames are y-up screen rectangles (see
// QJScreenCoordinates).
class QJPopoverWindow : public QWidget
{
    Q_OBJECT

public:
    // A window whose content rectangle lies around the target in the
    // direction given (see QJPopoverGeometry::Direction).
    static std::unique_ptr<QJPopoverWindow> popoverWindowWithContentSize(QSizeF contentSize, const QRectF &targetRect,
                                                                         int direction = 0);
    ~QJPopoverWindow() override;

    QJPopoverPointView *pointView() const { return m_pointView; }
    QWidget *childContentView() const { return m_childContentView; }
    // Puts a view inside the chrome, replacing the one there.
    void setContentView(QWidget *view);

    QRectF frame() const;
    void setFrame(const QRectF &frame);
    void setHeightFixedPosition(float height);
    // Applies the height rules against the window's screen, else the primary.
    void checkHeight();

    // The window this one is attached to; none while detached.
    QWidget *parentWindow() const { return m_parentWindow; }
    void attachToWindow(QWidget *window);
    void detachFromParent();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QJPopoverWindow(const QRectF &contentRect);

    QJPopoverPointView *m_pointView = nullptr; // a child
    QPointer<QWidget> m_childContentView;
    QPointer<QWidget> m_parentWindow;
    QPoint m_parentPosition;
};
