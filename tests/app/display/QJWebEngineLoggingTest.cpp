#include "QJWebEngineLogging.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

const char *const rules = "QT_LOGGING_RULES";
const char *const flags = "QTWEBENGINE_CHROMIUM_FLAGS";

// The two variables as the user left them, put back after each case.
class SavedVariables
{
public:
    SavedVariables() : m_rules(qgetenv(rules)), m_flags(qgetenv(flags)), m_hadRules(qEnvironmentVariableIsSet(rules)),
        m_hadFlags(qEnvironmentVariableIsSet(flags)) {}
    ~SavedVariables()
    {
        restore(rules, m_hadRules, m_rules);
        restore(flags, m_hadFlags, m_flags);
    }

private:
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QByteArray m_rules, m_flags;
    bool m_hadRules, m_hadFlags;
};

struct LoggingCase {
    const char *name;
    bool verbose;
    const char *userRules; // null: not set
    const char *userFlags;
    const char *expectedRules;
    const char *expectedFlags;
};

// Quiet by default, verbose untouched; a user's own settings come after ours,
// where they win (the last matching rule, the last value of a switch).
TEST(QJWebEngineLogging, QuietsTheEngineButLeavesTheUserTheLastWord)
{
    const LoggingCase cases[] = {
        {"unset", false, nullptr, nullptr, "qt.webengine*=false", "--log-level=3"},
        {"user's own", false, "qt.webengine.context=true", "--disable-gpu --log-level=0",
         "qt.webengine*=false;qt.webengine.context=true", "--log-level=3 --disable-gpu --log-level=0"},
        {"verbose", true, nullptr, "--disable-gpu", nullptr, "--disable-gpu"},
    };
    for (const LoggingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SavedVariables saved;
        for (const auto &[name, value] : {std::pair{rules, c.userRules}, std::pair{flags, c.userFlags}}) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        QJWebEngineLogging::quietUnless(c.verbose);
        EXPECT_EQ(qEnvironmentVariableIsSet(rules), c.expectedRules != nullptr);
        if (c.expectedRules) {
            EXPECT_EQ(qgetenv(rules).toStdString(), c.expectedRules);
        }
        EXPECT_EQ(qgetenv(flags).toStdString(), c.expectedFlags);
    }
}

} // namespace
