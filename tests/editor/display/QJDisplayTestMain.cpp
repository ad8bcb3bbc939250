#include "support/QJTestEnvironment.h"

#include "editor/views/QJURLProtocol.h"
#include "editor/views/QJWebView.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// The web engine library frees with a mismatched size and keeps allocations
// to the end, and the X keyboard library reads unterminated strings with
// strndup: those sanitizer checks are off for this program, run by hand or
// under ctest (whose ASAN_OPTIONS, when set, still win). Every other check
// stays on.
extern "C" const char *__asan_default_options();
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0";
}

// The display tests drive a real web engine in an X server (Xvfb in the test
// command): the platform is xcb, whatever the other test programs use.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // As root the engine's sandbox cannot start; Xvfb has no GPU.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QJTestEnvironment environment;
    if (!environment.isValid())
        return 1;
    // The preview scheme must be known before the application object exists,
    // and the window's way of drawing chosen, as the editor's entry does.
    QJURLProtocol::registerScheme();
    QJWebView::chooseDrawing();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
