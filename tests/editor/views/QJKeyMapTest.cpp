/*
 * Tests QJKeyMap, which takes a key code, its modifiers and the Caps Lock state, and either makes
 * a call on a QJKeyMapHost or moves a QJSelectionController. It reports whether it handled the
 * key. RecordingKeyHost logs each host call as a short label for comparison. The fixture installs
 * in-memory user defaults for each test, because the D key writes its developer-tools flag there.
 * Each expected selection move is found by running the same move on a fresh ColumnsPage, so the
 * tests do not depend on that page's layout.
 */
#include "editor/views/QJKeyMap.h"

#include "editor/QJEditorTestPage.h"
#include "editor/views/QJKeyMapHost.h"
#include "foundation/QJUserDefaults.h"

#include <QKeyEvent>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Records host calls in order. setViewMode records its mode number, so "mode 1" and "mode 3" can
// be told apart.
class RecordingKeyHost : public QJKeyMapHost
{
public:
    void doPopoverCairnsLibrary() override { calls << "blocks"; }
    void doPopoverTemplatesLibrary() override { calls << "templates"; }
    void doPopoverMediaLibrary() override { calls << "media"; }
    void doDevReloadLibrary() override { calls << "reload"; }
    void doToggleSideView() override { calls << "side"; }
    void setViewMode(unsigned mode) override { calls << QStringLiteral("mode %1").arg(mode); }
    QStringList calls;
};

class QJKeyMapTest : public testing::Test
{
protected:
    // Each test starts from empty in-memory defaults, so the developer-tools flag begins unset.
    // TearDown removes them again so nothing carries over to later tests.
    void SetUp() override { QJUserDefaults::setStandard(QJUserDefaults::makeInMemory()); }
    void TearDown() override { QJUserDefaults::setStandard(nullptr); }

    // The selection a key leaves, starting from Cols.
    static QString selectionAfter(const std::function<void(QJSelectionController &)> &action)
    {
        // A separate page is used so that the reference move is computed apart from the page under
        // test, starting from the same Cols selection.
        ColumnsPage page;
        page.selection.setSelection(page.node("Cols"));
        action(page.selection);
        return TestPage::nameOf(page.selection.selection());
    }
};

// Short aliases keep each row of the case table on one line.
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Keypad = Qt::KeypadModifier;
constexpr auto NoMods = Qt::NoModifier;

TEST_F(QJKeyMapTest, KeysActByTheirLabelsAndOnlyWithoutModifiersExceptTabAndArrows)
{
    using Select = void (QJSelectionController::*)();
    // Each row gives a key press, whether handleKeyCode should report it as handled, and the
    // single host call or selection move expected. A null call and a null select together mean
    // that nothing may change.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool capsLock;
        bool handled;
        const char *call;  // the host's call, or none
        Select select;     // the selection move, or none
    } cases[] = {
        {Qt::Key_S, NoMods, false, true, "blocks", nullptr},
        {Qt::Key_E, NoMods, false, true, "blocks", nullptr},
        {Qt::Key_T, NoMods, false, true, "templates", nullptr},
        {Qt::Key_M, NoMods, false, true, "media", nullptr},
        {Qt::Key_I, NoMods, false, true, "side", nullptr},
        {Qt::Key_1, NoMods, false, true, "mode 1", nullptr},
        {Qt::Key_3, NoMods, false, true, "mode 3", nullptr},
        {Qt::Key_Return, NoMods, false, true, nullptr, &QJSelectionController::selectIn},
        {Qt::Key_Return, Shift, false, true, nullptr, &QJSelectionController::selectOut},
        {Qt::Key_Return, Shift | Ctrl, true, true, nullptr, &QJSelectionController::selectOut},
        {Qt::Key_Tab, NoMods, false, true, nullptr, &QJSelectionController::selectRight},
        {Qt::Key_Backtab, Shift, false, true, nullptr, &QJSelectionController::selectRight},
        {Qt::Key_Right, Keypad, true, true, nullptr, &QJSelectionController::selectRight},
        {Qt::Key_Left, Ctrl, false, true, nullptr, &QJSelectionController::selectLeft},
        {Qt::Key_Down, NoMods, false, true, nullptr, &QJSelectionController::selectDown},
        {Qt::Key_Up, Shift, false, true, nullptr, &QJSelectionController::selectUp},
        // Any modifier, Caps Lock included, turns the letters, digits and Return off.
        {Qt::Key_S, Shift, false, false, nullptr, nullptr},
        {Qt::Key_S, NoMods, true, false, nullptr, nullptr},
        {Qt::Key_2, Ctrl, false, false, nullptr, nullptr},
        {Qt::Key_Return, NoMods, true, false, nullptr, nullptr},
        {Qt::Key_Return, Ctrl, false, false, nullptr, nullptr},
        // The keypad's digits and Enter are other keys.
        {Qt::Key_1, Keypad, false, false, nullptr, nullptr},
        {Qt::Key_Enter, Keypad, false, false, nullptr, nullptr},
        {Qt::Key_X, NoMods, false, false, nullptr, nullptr},
        {Qt::Key_Backspace, NoMods, false, false, nullptr, nullptr},
    };
    // Each row gets a new page, host and key map, so one case's calls or selection never carry
    // into the next.
    for (const auto &c : cases) {
        ColumnsPage page;
        page.selection.setSelection(page.node("Cols"));
        RecordingKeyHost host;
        QJKeyMap keys(host, page.selection);
        // On failure the context prints the key and modifiers in hex, matching the form of the Qt
        // enum values.
        const QString context = QStringLiteral("key %1 modifiers %2 caps %3")
                                    .arg(c.key, 0, 16)
                                    .arg(int(c.modifiers), 0, 16)
                                    .arg(c.capsLock);
        EXPECT_EQ(keys.handleKeyCode(c.key, c.modifiers, c.capsLock), c.handled) << context.toStdString();
        EXPECT_EQ(host.calls, c.call ? QStringList{c.call} : QStringList()) << context.toStdString();
        // The expected selection is whatever the named move leaves on a separate page that started
        // from Cols. Rows with no move must leave Cols selected.
        const QString expected = c.select ? selectionAfter([&](QJSelectionController &s) { (s.*c.select)(); })
                                          : QStringLiteral("Cols");
        EXPECT_EQ(TestPage::nameOf(page.selection.selection()), expected) << context.toStdString();
    }
}

TEST_F(QJKeyMapTest, DTogglesTheDeveloperToolsAndRReloadsOnlyWithThem)
{
    ColumnsPage page;
    RecordingKeyHost host;
    QJKeyMap keys(host, page.selection);
    QJUserDefaults &defaults = QJUserDefaults::standard();
    // D stores its flag in the defaults under devToolsKey; the test reads it back as 1 or 0.
    const QString key = QString::fromLatin1(QJKeyMap::devToolsKey);

    // With the flag unset, R does nothing and is reported as unhandled.
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_R, NoMods, false));
    // D is never handled: it goes on to the standard handling too.
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_D, NoMods, false));
    // The first D stores 1. From then on R calls the host's reload and is reported as handled.
    EXPECT_EQ(defaults.objectForKey(key), QVariant(1));
    EXPECT_TRUE(keys.handleKeyCode(Qt::Key_R, NoMods, false));
    EXPECT_EQ(host.calls, QStringList{"reload"});
    // Caps Lock leaves both alone.
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_D, NoMods, true));
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_R, NoMods, true));
    EXPECT_EQ(defaults.objectForKey(key), QVariant(1));

    // A second D stores 0, which turns R off again, so the host still shows only the one reload.
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_D, NoMods, false));
    EXPECT_EQ(defaults.objectForKey(key), QVariant(0));
    EXPECT_FALSE(keys.handleKeyCode(Qt::Key_R, NoMods, false));
    EXPECT_EQ(host.calls, QStringList{"reload"});
}

TEST_F(QJKeyMapTest, CapsLockIsTheLockBitOfTheNativeModifiers)
{
    // The two events have the same key and scan code and differ only in their native modifier
    // word. 0x2 sets the bit that capsLockOf reads as Caps Lock; 0x10 leaves that bit clear.
    const QKeyEvent locked(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, 39, 39, 0x2);
    const QKeyEvent unlocked(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, 39, 39, 0x10);
    EXPECT_TRUE(QJKeyMap::capsLockOf(locked));
    EXPECT_FALSE(QJKeyMap::capsLockOf(unlocked));
}

} // namespace
