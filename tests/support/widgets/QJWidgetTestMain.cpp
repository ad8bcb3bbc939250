#include "support/QJTestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

// Tests that make widgets (the editor's, the host's windows): a widget
// application in place of the support library's main.
int main(int argc, char **argv)
{
    QJTestEnvironment environment;
    if (!environment.isValid())
        return 1;
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
