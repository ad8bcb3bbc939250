#include "support/QJTestEnvironment.h"

#include "QJEditDisplayLoader.h"
#include "QJFrameworkLoader.h"
#include "framework/QJEditorEntryPoints.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

QJFrameworkLoader &editDisplayLoader()
{
    static QJFrameworkLoader loader;
    return loader;
}

// The editor window's tests run as `cairns edit` does: the framework is loaded
// and prepares the editor before the widget application exists, on xcb (Xvfb
// in the test command).
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QJTestEnvironment environment;
    if (!environment.isValid())
        return 1;
    QJFrameworkLoader &loader = editDisplayLoader();
    QJCairnsKitEditorPrepareFunction prepare = nullptr;
    if (!loader.load(QStringLiteral(CAIRNS_BINARY_DIR "/bin")) || !loader.loadEditor() ||
        !loader.resolveInto(prepare, "QJCairnsKitEditorPrepare") || !prepare()) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.errorString()));
        return 1;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
