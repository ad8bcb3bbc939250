#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

class QJViewController;

// The base of the list's item views. A view never takes keyboard focus, so
// clicking a tile or a row leaves the focus where it was. Its bindings are
// tracked connections: removing the view from its parent drops them for the
// view and every view inside it, so a removed tile no longer watches its item.
class QJView : public QWidget
{
    Q_OBJECT

public:
    explicit QJView(const QRect &frame, QWidget *parent = nullptr);
    ~QJView() override;

    // A weak link: the controller owns the view.
    QJViewController *viewController() const { return m_viewController; }
    void setViewController(QJViewController *controller) { m_viewController = controller; }

    // Views that show a selection answer setSelected; others are left alone
    // by selection changes.
    virtual bool answersSetSelected() const { return false; }
    virtual void setSelected(bool selected) { (void)selected; }
    virtual void deselect() {}

    void bind(QMetaObject::Connection connection) { m_bindings.append(std::move(connection)); }
    // Drops this view's bindings.
    void unbind();
    // Drops the bindings of the view and of every view inside it.
    static void unbindView(QWidget *view);
    // Takes the view out of its parent, then drops the bindings.
    void removeFromSuperview();

private:
    QJViewController *m_viewController = nullptr;
    QList<QMetaObject::Connection> m_bindings;
};
