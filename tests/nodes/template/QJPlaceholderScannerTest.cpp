#include "nodes/template/QJInstantiationPatterns.h"
#include "nodes/template/QJPlaceholderScanner.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(QJPlaceholderScanner, PatternIsTheStoredFormatWithTheKind)
{
    EXPECT_EQ(QJInstantiationPatterns::placeholderPatternText(u"image"_s),
              uR"re(%image((="([^"]*)")|( *-([^"=]*)=(([0-9]+)|("([^"]*)"))))*%)re"_s);
    EXPECT_EQ(QJInstantiationPatterns::placeholderKinds(),
              (QStringList{u"html"_s, u"image"_s, u"text"_s, u"slice"_s, u"cloud"_s, u"cloudImage"_s}));
}

TEST(QJPlaceholderScanner, FirstOfTheFirstKindThatHasOne)
{
    struct Case {
        QString text;
        QStringList kinds;
        QString kind; // null: none
        int start;
    };
    const QStringList all = QJInstantiationPatterns::placeholderKinds();
    const Case cases[] = {
        {u"%text% %image%"_s, all, u"image"_s, 7},
        {u"%text% %image%"_s, {u"text"_s}, u"text"_s, 0},
        {u"%cloudImage% %cloud%"_s, all, u"cloud"_s, 13},
        {u"%cloudImage%"_s, {u"cloud"_s}, QString(), 0},
        {u"%Text% %texts% %text"_s, all, QString(), 0},
        {u"%text -a=x% %text%"_s, {u"text"_s}, u"text"_s, 12},
        {u"%slice%"_s, {u"nothing"_s, u"slice"_s}, u"slice"_s, 0},
    };
    for (const Case &c : cases) {
        const auto found = QJPlaceholderScanner::firstOf(c.kinds, c.text);
        ASSERT_EQ(found.has_value(), !c.kind.isNull()) << c.text.toStdString();
        if (found) {
            EXPECT_EQ(found->kind, c.kind) << c.text.toStdString();
            EXPECT_EQ(found->start, c.start) << c.text.toStdString();
        }
    }
}

TEST(QJPlaceholderScanner, GroupsAsIcuKeepsThem)
{
    struct Case {
        QString text;
        QString defaultText, name, digits, quoted;
        bool named;
    };
    const Case cases[] = {
        {u"%text=\"Welcome\"%"_s, u"Welcome"_s, u""_s, u""_s, u""_s, false},
        {u"%image -imageScale=50 -imageQuality=90%"_s, u""_s, u"imageQuality"_s, u"90"_s, u""_s, true},
        // The digits of the earlier argument stay in group 7 beside a later quoted value.
        {u"%html -a=1 -encode=\"php\"%"_s, u""_s, u"encode"_s, u"1"_s, u"php"_s, true},
        {u"%text -a=\"\"%"_s, u""_s, u"a"_s, u""_s, u""_s, false},
        // A name may hold anything but a double quote and "=".
        {u"%text -a b%c=2%"_s, u""_s, u"a b%c"_s, u"2"_s, u""_s, true},
    };
    for (const Case &c : cases) {
        const auto found = QJPlaceholderScanner::firstOf({u"html"_s, u"image"_s, u"text"_s}, c.text);
        ASSERT_TRUE(found) << c.text.toStdString();
        EXPECT_EQ(found->text, c.text);
        EXPECT_EQ(found->defaultText, c.defaultText) << c.text.toStdString();
        EXPECT_EQ(found->name, c.name) << c.text.toStdString();
        EXPECT_EQ(found->digits, c.digits) << c.text.toStdString();
        EXPECT_EQ(found->quotedValue, c.quoted) << c.text.toStdString();
        EXPECT_EQ(found->hasNamedArguments(), c.named) << c.text.toStdString();
    }
}

TEST(QJPlaceholderScanner, NamedArgumentsAreTextAndTheLaterWins)
{
    EXPECT_EQ(QJPlaceholderScanner::namedArguments(u"%image -imageScale=50 -imageScale=\"75\" -x=\"a b\"%"_s),
              (QVariantMap{{u"imageScale"_s, u"75"_s}, {u"x"_s, u"a b"_s}}));
    EXPECT_FALSE(QJPlaceholderScanner::namedArguments(u"%text=\"Hello\"%"_s).has_value());
    EXPECT_FALSE(QJPlaceholderScanner::namedArguments(u"%text%"_s).has_value());
}

TEST(QJPlaceholderScanner, LongNearMissesStayLinear)
{
    // Thousands of openings whose arguments never close: each is read once.
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += u"%text -a"_s;
    text += u"=\"%"_s;
    EXPECT_FALSE(QJPlaceholderScanner::firstOf({u"text"_s}, text).has_value());
}
