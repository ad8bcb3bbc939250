#include "QJTestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test program without widgets starts here: a Qt application for the
// event loop and the main queue.
int main(int argc, char **argv)
{
    QJTestEnvironment environment;
    if (!environment.isValid())
        return 1;
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
