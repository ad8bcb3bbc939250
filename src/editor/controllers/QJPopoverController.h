#pragma once

#include "editor/flexlist/QJViewController.h"

#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

class QJFlexView;
class QJSlicesController;

// Joins one library popover window to one library list: loads the form
// "macSidebarLibraryView" (a scroll area holding the list view and the list
// controller), tells the list its library type and fills it, and works out
// the window height the list wants. The window is the represented object;
// whoever owns it applies initialHeight() with setHeight (keeping the top
// edge) and then its own screen check, and shows view() as the window's
// content. Only creation sizes the window: a later reload of the list does
// not.
//
// This class shows the blocks library; QJTemplatesPopoverController and
// QJMediaPopoverController show the other two.
class QJPopoverController : public QJViewController
{
public:
    static constexpr float listChrome = 191;
    static constexpr float maximumHeight = 1500;
    static constexpr float minimumHeight = 350;

    QString nibName() const override { return QStringLiteral("macSidebarLibraryView"); }
    // The library type handed to the list.
    virtual QString libType() const { return QStringLiteral("cairn"); }

    // Outlets of the form.
    const std::shared_ptr<QJSlicesController> &libController() const { return m_libController; }
    QJFlexView *flexView() const { return m_flexView; }
    void setOutlets(std::shared_ptr<QJSlicesController> libController, QJFlexView *flexView);

    // The height worked out when the controller was made.
    float initialHeight() const { return m_initialHeight; }
    // The list's height plus the chrome, at most 1500, then at least 350;
    // without a list, the chrome alone (so 350).
    static float heightForListHeight(std::optional<float> listHeight);
    bool initWithRepresentedObject(QJObjectRef window, const QRect &frame) override;

private:
    std::shared_ptr<QJSlicesController> m_libController;
    QPointer<QJFlexView> m_flexView;
    float m_initialHeight = minimumHeight;
};
