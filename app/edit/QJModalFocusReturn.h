#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Gives the keyboard focus back to the widget that had it when a modal
// window opened, once that window closes. A window manager would reactivate
// the window below; without one the X server drops the focus on the root
// window and keys reach nothing until the user clicks. Watches the whole
// application from its installation to its destruction.
class QJModalFocusReturn : public QObject
{
    Q_OBJECT

public:
    explicit QJModalFocusReturn(QObject *parent = nullptr);
    ~QJModalFocusReturn() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each open modal window and the focus it took.
    QHash<QObject *, QPointer<QWidget>> m_focusBefore;
};
