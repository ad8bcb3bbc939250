#pragma once

#include <Qt>

class QJKeyMapHost;
class QJSelectionController;
class QKeyEvent;

// The editor's keyboard shortcuts over the preview. Letters and digits go by
// their Qt key codes, so they follow the keyboard's labels. The letter, digit
// and Return keys act only without modifiers, and Caps Lock counts as one;
// Tab and the arrows act with any. Keypad digits and keypad Enter are other
// keys; Shift-Tab arrives as Backtab and counts as Tab.
class QJKeyMap
{
public:
    QJKeyMap(QJKeyMapHost &host, QJSelectionController &selection);

    // The user default that turns the developer tools on.
    static const char *devToolsKey;

    // True when the key was handled; false sends it on to the standard
    // handling (the delete commands, then the parent widgets).
    bool handleKeyCode(int key, Qt::KeyboardModifiers modifiers, bool capsLock);
    bool handleKeyEvent(const QKeyEvent &event);
    // Caps Lock as the X11 lock bit of the event's native modifiers.
    static bool capsLockOf(const QKeyEvent &event);
    // No Shift, Control, Alt, Meta or group switch held, and no Caps Lock.
    static bool hasNoModifiers(Qt::KeyboardModifiers modifiers, bool capsLock);

private:
    QJKeyMapHost &m_host;
    QJSelectionController &m_selection;
};
