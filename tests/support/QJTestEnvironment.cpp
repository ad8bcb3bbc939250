/*
 * Points HOME and each XDG folder variable at its own new subfolder of a temporary folder, always
 * overriding them. The resource, source and platform variables are set only when the environment
 * lacks them.
 */
#include "QJTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

QJTestEnvironment::QJTestEnvironment()
{
    if (!m_home.isValid())
        return;
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
        const QByteArray path = QFile::encodeName(m_home.path() + QLatin1Char('/') + QLatin1String(variable));
        QDir().mkpath(QFile::decodeName(path));
        setenv(variable, path.constData(), 1);
    }

    setenv("CAIRNS_RESOURCES", QJ_TEST_RESOURCES_DIR, 0);
    setenv("CAIRNS_SOURCE_DIR", QJ_TEST_SOURCE_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
