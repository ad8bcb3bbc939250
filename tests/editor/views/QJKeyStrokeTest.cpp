/*
 * Tests QJKeyStroke::fromEvent, which maps a key event to one of its own key codes and notes
 * whether any modifier was active. Keys it has no code for, including the keypad's digits and
 * Enter, map to None, and Backtab maps to Tab. Caps Lock is read from the native modifiers, so it
 * counts as a modifier even when no Qt modifier is set. The keypad flag on its own does not count
 * as a modifier.
 */
#include "editor/views/QJKeyStroke.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(QJKeyStroke, KeysByLabelWithTheirModifiers)
{
    const struct
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeModifiers;
        int code;
        bool noModifiers;
    } cases[] = {
        {"S", Qt::Key_S, {}, 0, QJKeyStroke::S, true},
        {"shifted T", Qt::Key_T, Qt::ShiftModifier, 0, QJKeyStroke::T, false},
        {"M under Caps Lock", Qt::Key_M, {}, 0x2, QJKeyStroke::M, false},
        {"Escape with Shift", Qt::Key_Escape, Qt::ShiftModifier, 0, QJKeyStroke::Escape, false},
        {"2", Qt::Key_2, {}, 0, QJKeyStroke::Digit2, true},
        {"keypad 2 is another key", Qt::Key_2, Qt::KeypadModifier, 0, QJKeyStroke::None, true},
        {"keypad Enter is not Return", Qt::Key_Enter, Qt::KeypadModifier, 0, QJKeyStroke::None, true},
        {"Backtab is Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0, QJKeyStroke::Tab, false},
        {"Q has no code", Qt::Key_Q, {}, 0, QJKeyStroke::None, true},
    };
    for (const auto &c : cases) {
        // Scan code and virtual key stay zero; only the key, the Qt modifiers and the native
        // modifiers vary between rows.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, 0, 0, c.nativeModifiers);
        const QJKeyStroke stroke = QJKeyStroke::fromEvent(event);
        EXPECT_EQ(stroke.keyCode, c.code) << c.name;
        EXPECT_EQ(stroke.hasNoModifiers(), c.noModifiers) << c.name;
    }
}

} // namespace
