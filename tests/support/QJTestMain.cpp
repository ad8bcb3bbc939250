#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Every test program starts here: a Qt application for the event loop and the
// main queue, private data, cache and configuration folders so that no test
// reads or writes the real home folder, and the build's resource and source
// folders unless the environment names others.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
        const QByteArray path = QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(variable));
        QDir().mkpath(QFile::decodeName(path));
        setenv(variable, path.constData(), 1);
    }

    setenv("CAIRNS_RESOURCES", QJ_TEST_RESOURCES_DIR, 0);
    setenv("CAIRNS_SOURCE_DIR", QJ_TEST_SOURCE_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
