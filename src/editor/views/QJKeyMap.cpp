/*
 * Turns key presses over the editor's preview into selection moves and host commands.
 * handleKeyEvent reads the key, the Qt modifiers and the X11 Caps Lock bit, then passes them to
 * handleKeyCode. handleKeyCode tries the keys that act under any modifiers first, then
 * Shift-Return, then the keys that need no modifiers at all. A false result leaves the key to
 * other handlers. The D key toggles the developer-tools default that the R key reads.
 */
#include "editor/views/QJKeyMap.h"

#include "editor/controllers/QJSelectionController.h"
#include "editor/views/QJKeyMapHost.h"
#include "foundation/QJUserDefaults.h"

#include <QKeyEvent>

namespace {

// The X11 core protocol's Caps Lock bit of a key event's state.
constexpr quint32 x11LockMask = 1u << 1;

// The modifiers that block a plain shortcut; the keypad bit is left out because it is tested on
// its own.
constexpr Qt::KeyboardModifiers countedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

} // namespace

const char *QJKeyMap::devToolsKey = "cairnsDevToolsEnable";

QJKeyMap::QJKeyMap(QJKeyMapHost &host, QJSelectionController &selection)
    : m_host(host)
    , m_selection(selection)
{
}

bool QJKeyMap::capsLockOf(const QKeyEvent &event)
{
    return event.nativeModifiers() & x11LockMask;
}

bool QJKeyMap::hasNoModifiers(Qt::KeyboardModifiers modifiers, bool capsLock)
{
    return !(modifiers & countedModifiers) && !capsLock;
}

bool QJKeyMap::handleKeyEvent(const QKeyEvent &event)
{
    return handleKeyCode(event.key(), event.modifiers(), capsLockOf(event));
}

bool QJKeyMap::handleKeyCode(int key, Qt::KeyboardModifiers modifiers, bool capsLock)
{
    // Tab and the arrows act whatever is held.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Right:
        m_selection.selectRight();
        return true;
    case Qt::Key_Left:
        m_selection.selectLeft();
        return true;
    case Qt::Key_Down:
        m_selection.selectDown();
        return true;
    case Qt::Key_Up:
        m_selection.selectUp();
        return true;
    default:
        break;
    }
    // A digit of the keypad is not the digit key.
    if (modifiers & Qt::KeypadModifier)
        return false;
    const Qt::KeyboardModifiers held = modifiers & countedModifiers;
    // Shift-Return still steps out when other modifiers or Caps Lock are held as well; plain
    // Return, tested below, steps in.
    if (key == Qt::Key_Return && (held & Qt::ShiftModifier)) {
        m_selection.selectOut();
        return true;
    }
    if (!hasNoModifiers(modifiers, capsLock))
        return false;
    QJUserDefaults &defaults = QJUserDefaults::standard();
    const QString devTools = QString::fromLatin1(devToolsKey);
    switch (key) {
    case Qt::Key_S:
    case Qt::Key_E:
        m_host.doPopoverCairnsLibrary();
        return true;
    case Qt::Key_T:
        m_host.doPopoverTemplatesLibrary();
        return true;
    case Qt::Key_M:
        m_host.doPopoverMediaLibrary();
        return true;
    case Qt::Key_R:
        // With the developer tools off, R is handed on like any unbound key.
        if (!defaults.boolForKey(devTools))
            return false;
        m_host.doDevReloadLibrary();
        return true;
    case Qt::Key_D:
        // Toggled, and still handed on.
        defaults.setObject(devTools, defaults.boolForKey(devTools) ? 0 : 1);
        return false;
    case Qt::Key_I:
        m_host.doToggleSideView();
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        // Key_1 to Key_3 follow Key_0 in Qt's codes, so Key_2 gives mode 2.
        m_host.setViewMode(unsigned(key - Qt::Key_0));
        return true;
    case Qt::Key_Return:
        m_selection.selectIn();
        return true;
    default:
        return false;
    }
}
