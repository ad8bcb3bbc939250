#include "support/QJTestEnvironment.h"

#include "editor/views/QJURLProtocol.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// The display tests drive a real web engine in an X server (Xvfb in the test
// command): the platform is xcb, whatever the other test programs use.
int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QJTestEnvironment environment;
    if (!environment.isValid())
        return 1;
    // The preview scheme must be known before the application object exists.
    QJURLProtocol::registerScheme();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
