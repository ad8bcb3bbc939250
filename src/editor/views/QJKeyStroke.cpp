/*
 * Builds a QJKeyStroke from a Qt key event. It keeps the modifiers as Qt reports them and takes
 * Caps Lock from the X11 lock bit of the native modifiers. Its key code comes from keyCodeFor,
 * which maps each key the editor's key maps use to its QJKeyStroke::Code constant and every other
 * key to None.
 */
#include "editor/views/QJKeyStroke.h"

#include <QKeyEvent>

namespace {

// X11's lock bit in the native modifier state: Caps Lock.
constexpr quint32 x11LockMask = 0x2;

// Shift-Tab reaches here as Key_Backtab, so both map to Tab; keypad Enter arrives as Key_Enter,
// which is not listed and gives None.
int keyCodeFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_S:
        return QJKeyStroke::S;
    case Qt::Key_D:
        return QJKeyStroke::D;
    case Qt::Key_E:
        return QJKeyStroke::E;
    case Qt::Key_R:
        return QJKeyStroke::R;
    case Qt::Key_T:
        return QJKeyStroke::T;
    case Qt::Key_1:
        return QJKeyStroke::Digit1;
    case Qt::Key_2:
        return QJKeyStroke::Digit2;
    case Qt::Key_3:
        return QJKeyStroke::Digit3;
    case Qt::Key_I:
        return QJKeyStroke::I;
    case Qt::Key_Return:
        return QJKeyStroke::Return;
    case Qt::Key_M:
        return QJKeyStroke::M;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QJKeyStroke::Tab;
    case Qt::Key_Escape:
        return QJKeyStroke::Escape;
    case Qt::Key_Left:
        return QJKeyStroke::LeftArrow;
    case Qt::Key_Right:
        return QJKeyStroke::RightArrow;
    case Qt::Key_Down:
        return QJKeyStroke::DownArrow;
    case Qt::Key_Up:
        return QJKeyStroke::UpArrow;
    default:
        return QJKeyStroke::None;
    }
}

} // namespace

QJKeyStroke QJKeyStroke::fromEvent(const QKeyEvent &event)
{
    QJKeyStroke stroke;
    stroke.modifiers = event.modifiers();
    stroke.capsLock = event.nativeModifiers() & x11LockMask;
    // The keypad's digits and Enter are other keys than the main block's.
    if (!(stroke.modifiers & Qt::KeypadModifier) || event.key() < Qt::Key_0 || event.key() > Qt::Key_9)
        stroke.keyCode = keyCodeFor(event.key());
    return stroke;
}
