#pragma once

#include <Qt>

class QKeyEvent;

// A key press as the editor's key maps read it: the platform's hardware key
// code of the key on a US layout, and whether any modifier was held. Letters
// and digits come from their Qt key codes, so they follow the keyboard's
// labels. Caps Lock counts as a modifier; keypad keys are not the listed keys;
// Shift-Tab arrives as Backtab and counts as Tab.
struct QJKeyStroke
{
    enum Code {
        None = -1,
        S = 1,
        D = 2,
        E = 14,
        R = 15,
        T = 17,
        Digit1 = 18,
        Digit2 = 19,
        Digit3 = 20,
        I = 34,
        Return = 36,
        M = 46,
        Tab = 48,
        Escape = 53,
        LeftArrow = 123,
        RightArrow = 124,
        DownArrow = 125,
        UpArrow = 126,
    };

    int keyCode = None;
    Qt::KeyboardModifiers modifiers;
    bool capsLock = false;

    bool hasNoModifiers() const { return !capsLock && !(modifiers & ~Qt::KeypadModifier); }
    bool hasShift() const { return modifiers & Qt::ShiftModifier; }

    static QJKeyStroke fromEvent(const QKeyEvent &event);
};
