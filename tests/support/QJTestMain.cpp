#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Every test program starts here: a Qt application for the event loop and the
// main queue, and private data, cache and configuration folders so that no test
// reads or writes the real home folder.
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

    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
