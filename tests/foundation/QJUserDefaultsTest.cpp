/*
 * Tests the user defaults store: the typed readers over a table of stored values, removing a key
 * by storing an invalid variant, replacing the shared standard instance, and a round trip of the
 * standard store through its INI file. ConfigHome points XDG_CONFIG_HOME at a temporary folder and
 * resets the standard instance when built and when destroyed, so the next standard() call makes a
 * store on that folder.
 */
#include "foundation/QJUserDefaults.h"

#include "QJBundleInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

TEST(QJUserDefaultsTest, TypedReadersReadValuesAsThePlatformDoes)
{
    // An in-memory store, so these cases touch no file.
    auto defaults = QJUserDefaults::makeInMemory();
    struct Case
    {
        const char *label;
        QVariant value;
        qint64 integer;
        bool boolean;
        double real;
        QString string;
    };
    // Text is read by its leading number (" 12abc" gives 12), and YES, yes and true count as true
    // while NO, false and "abc" do not. A real is cut for the integer (3.7 gives 3, 0.5 gives 0)
    // but is true when nonzero. Lists and data read as zero, false and a null string.
    const Case cases[] = {
        {"missing", QVariant(), 0, false, 0, QString()},
        {"text number", QString("12"), 12, true, 12, "12"},
        {"text with a tail", QString(" 12abc"), 12, true, 12, " 12abc"},
        {"text zero", QString("0"), 0, false, 0, "0"},
        {"YES", QString("YES"), 0, true, 0, "YES"},
        {"yes", QString("yes"), 0, true, 0, "yes"},
        {"true (INI form)", QString("true"), 0, true, 0, "true"},
        {"false (INI form)", QString("false"), 0, false, 0, "false"},
        {"NO", QString("NO"), 0, false, 0, "NO"},
        {"not a number", QString("abc"), 0, false, 0, "abc"},
        {"integer", 3, 3, true, 3, "3"},
        {"negative", -2, -2, true, -2, "-2"},
        {"real", 3.7, 3, true, 3.7, "3.7"},
        {"real below one", 0.5, 0, true, 0.5, "0.5"},
        {"boolean true", true, 1, true, 1, "1"},
        {"boolean false", false, 0, false, 0, "0"},
        {"list", QVariantList{1, 2}, 0, false, 0, QString()},
        {"data", QByteArray("12"), 0, false, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        defaults->setObject("key", c.value);
        EXPECT_EQ(defaults->integerForKey("key"), c.integer);
        EXPECT_EQ(defaults->boolForKey("key"), c.boolean);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), c.real);
        EXPECT_EQ(defaults->stringForKey("key"), c.string);
        // Separates a null string from an empty one: only the missing, list and data rows expect
        // null.
        EXPECT_EQ(defaults->stringForKey("key").isNull(), c.string.isNull());
    }
}

TEST(QJUserDefaultsTest, SettingNothingRemovesTheKey)
{
    auto defaults = QJUserDefaults::makeInMemory();
    defaults->setObject("cairnsEditViewMode", 2);
    // Storing an invalid QVariant removes the key instead of keeping an empty value.
    defaults->setObject("cairnsEditViewMode", QVariant());
    EXPECT_FALSE(defaults->objectForKey("cairnsEditViewMode").isValid());
    defaults->setObject("CairnsGroups", QVariantList{"a"});
    defaults->removeObject("CairnsGroups");
    EXPECT_FALSE(defaults->objectForKey("CairnsGroups").isValid());
}

TEST(QJUserDefaultsTest, StandardIsReplaceableForTests)
{
    auto defaults = QJUserDefaults::makeInMemory();
    QJUserDefaults::setStandard(defaults);
    QJUserDefaults::standard().setObject("cairnsDevToolsEnable", true);
    EXPECT_TRUE(defaults->boolForKey("cairnsDevToolsEnable"));
    // Drops the replacement so later tests get a standard store of their own.
    QJUserDefaults::setStandard(nullptr);
}

// Points the configuration folder at a fresh folder for one test.
class ConfigHome
{
public:
    // Saves the variable before the constructor body changes it, so the destructor can put it
    // back.
    ConfigHome()
        : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path()));
        // Any standard store made earlier would still use the old folder, so it is dropped.
        QJUserDefaults::setStandard(nullptr);
    }
    ~ConfigHome()
    {
        qputenv("XDG_CONFIG_HOME", m_previous);
        QJUserDefaults::setStandard(nullptr);
    }
    QString path() const { return m_folder.path(); }

private:
    // Removed with its contents when the ConfigHome is destroyed.
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

TEST(QJUserDefaultsTest, StandardStoreRoundTripsThroughItsFile)
{
    ConfigHome home;
    QJUserDefaults &written = QJUserDefaults::standard();
    EXPECT_FALSE(written.objectForKey("cairnsEditViewMode").isValid());
    written.setObject("cairnsEditViewMode", 2);
    written.setObject("cairnsAddHTMLComments", true);
    written.setObject("cairnsAddHTMLIndents", false);
    written.setObject("CairnsLibraryViewMode", QString("icons"));
    // A real with a fractional part, checked after reloading to make sure the fraction is kept.
    written.setObject("CairnsLastCairnCheck", 1765000000.5);
    written.setObject("CairnsGroups", QVariantList{QVariantMap{{"name", "Mine"}, {"items", QVariantList{"x", "y"}}}});
    written.setObject("cairnsDevToolsEnable", true);
    written.removeObject("cairnsDevToolsEnable");
    // The value read back still has int type, so it comes from the cache and not from the INI
    // text.
    EXPECT_EQ(written.objectForKey("cairnsEditViewMode").typeId(), QMetaType::Int) << "cached with its type";

    // The file lies under the configuration folder, in a folder named after the bundle, with the
    // identifier as its name.
    const QString file = home.path() + "/" + QJBundleInfo::name + "/" + QJBundleInfo::identifier + ".ini";
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    QJUserDefaults::setStandard(nullptr); // the next use reads the file afresh
    QJUserDefaults &read = QJUserDefaults::standard();
    EXPECT_EQ(read.integerForKey("cairnsEditViewMode"), 2);
    EXPECT_TRUE(read.boolForKey("cairnsAddHTMLComments"));
    EXPECT_FALSE(read.boolForKey("cairnsAddHTMLIndents"));
    EXPECT_EQ(read.stringForKey("CairnsLibraryViewMode"), "icons");
    EXPECT_DOUBLE_EQ(read.doubleForKey("CairnsLastCairnCheck"), 1765000000.5);
    const QVariantList groups = read.objectForKey("CairnsGroups").toList();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().toMap().value("name").toString(), "Mine");
    EXPECT_EQ(groups.first().toMap().value("items").toStringList(), QStringList({"x", "y"}));
    // The removed key stays absent after the reload.
    EXPECT_FALSE(read.objectForKey("cairnsDevToolsEnable").isValid());
}

} // namespace
