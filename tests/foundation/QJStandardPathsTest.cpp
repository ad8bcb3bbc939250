/*
 * Tests QJStandardPaths' folder lookups under controlled environment variables. XDG data and cache
 * folders come from their variables when these are absolute and fall back to home-based defaults
 * otherwise. The resources folder comes from an override variable, or else sits beside the
 * program.
 */
#include "foundation/QJStandardPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>


namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    // Whether the variable is set is recorded apart from its value, because an empty value and an
    // unset variable must be restored differently.
    ScopedEnvironment(const char *name, const char *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value == nullptr)
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(QJStandardPaths, XdgFoldersWithOverridesAndDefaults)
{
    const QString home = QDir::homePath();
    const struct
    {
        const char *data;
        const char *cache;
        // The folders expected from hostSupportFolder and userCachesFolder.
        QString support, caches;
    } cases[] = {
        {"/tmp/data", "/tmp/cache/", "/tmp/data/cairns", "/tmp/cache"},
        {nullptr, nullptr, home + "/.local/share/cairns", home + "/.cache"},
        {"", "", home + "/.local/share/cairns", home + "/.cache"},
        // The XDG rules ignore relative folders.
        {"relative/data", "relative", home + "/.local/share/cairns", home + "/.cache"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.support.toStdString());
        // Created inside the loop, so each case's variables are restored before the next case sets
        // its own.
        ScopedEnvironment data("XDG_DATA_HOME", c.data);
        ScopedEnvironment cache("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(QJStandardPaths::hostSupportFolder(), c.support);
        EXPECT_EQ(QJStandardPaths::userCachesFolder(), c.caches);
    }
}

TEST(QJStandardPaths, ResourcesFolderFromOverrideElseBesideTheLoadedCode)
{
    {
        ScopedEnvironment resources("CAIRNS_RESOURCES", "/opt/cairns/res/");
        // The trailing slash of the override is dropped.
        EXPECT_EQ(QJStandardPaths::frameworkResourcesFolder(), "/opt/cairns/res");
    }
    // Unset for the rest of the test, so the fallback beside the program is used.
    ScopedEnvironment resources("CAIRNS_RESOURCES", nullptr);
    // Linked statically into this test program, the code's own file is the program.
    const QString folder = QJStandardPaths::frameworkResourcesFolder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + "/QJCairnsKit.resources");
}

} // namespace
