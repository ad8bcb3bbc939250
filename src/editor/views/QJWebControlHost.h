#pragma once

#include <QString>

// What the overlay's click road needs from the page object, the toolbar and
// the preview; tests give a recording fake.
class QJWebControlHost
{
public:
    virtual ~QJWebControlHost() = default;

    // Closes every library popover of the page.
    virtual void doCloseAllPopovers() = 0;
    // The toolbar updates its buttons and the page object refreshes the info panel.
    virtual void updateToolbarAndInfo() = 0;
    // The overlay becomes the first responder of the page's document window.
    virtual void makeOverlayFirstResponder() = 0;
    // Sets one inline style property of the preview element with the id, with
    // an empty priority.
    virtual void setStyleProperty(const QString &id, const QString &property, const QString &value) = 0;
};
