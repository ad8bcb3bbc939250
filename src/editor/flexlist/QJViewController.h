#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class QJView;

// Any object a controller can show: an item, a group, a window. The list
// compares them by identity (the address they point to), never by value.
using QJObjectRef = std::shared_ptr<void>;

// The base of the list's controllers (groups, packs, items) and of the panels
// that load a form. A controller owns its view: destroying the controller
// deletes the view. Made with create(), which runs the overridable
// initialisation.
class QJViewController
{
public:
    QJViewController() = default;
    virtual ~QJViewController();
    QJViewController(const QJViewController &) = delete;
    QJViewController &operator=(const QJViewController &) = delete;

    template <class T>
    static std::unique_ptr<T> create(QJObjectRef object, const QRect &frame)
    {
        auto controller = std::make_unique<T>();
        if (!controller->initWithRepresentedObject(std::move(object), frame))
            return nullptr;
        return controller;
    }

    const QJObjectRef &representedObject() const { return m_representedObject; }
    virtual void setRepresentedObject(QJObjectRef object) { m_representedObject = std::move(object); }
    QWidget *view() const { return m_view; }
    // Takes ownership of the view; a QJView learns its controller.
    virtual void setView(QWidget *view);

    // A controller that names a form has its view made by loading it, with
    // the controller as owner (the form connects its outlets); otherwise the
    // view comes from createViewWithFrame.
    virtual QString nibName() const { return QString(); }
    virtual QWidget *createViewWithFrame(const QRect &frame);
    // What the loaded form made besides the view, kept while the controller
    // lives.
    const QList<std::shared_ptr<void>> &topLevelObjects() const { return m_topLevelObjects; }
    void addTopLevelObject(std::shared_ptr<void> object) { m_topLevelObjects.append(std::move(object)); }

    // Item controllers in a pack answer these.
    virtual int packItemHeight() const { return m_view ? m_view->height() : 0; }
    // All items of the pack are as high as the first.
    virtual bool isStaticHeight() const { return false; }
    virtual void refresh() {}

    void deselect();
    // Tracks a connection on the view, dropped when the view leaves its
    // parent.
    void bind(QMetaObject::Connection connection);

    // The overridable step of create(): answers false when the view cannot
    // be made (a form that fails to load).
    virtual bool initWithRepresentedObject(QJObjectRef object, const QRect &frame);


private:
    QJObjectRef m_representedObject;
    QPointer<QWidget> m_view;
    QList<std::shared_ptr<void>> m_topLevelObjects;
};
