/*
 * Checks QJTemplateValueFormatter::stringForCustom across value kinds: numbers, truth values, text
 * with escaping, colours, links, files and images, computed "math" values, fetched "rest" content,
 * and kinds that give no text. Each case builds a fresh FakeValueSource that holds the value under
 * "key" and, optionally, a definition of rendering options. Results are compared for both text and
 * null-ness. The fake records every publish and cloud call, so tests can prove which outside
 * requests were or were not made.
 */
#include "QJFakeTemplateContext.h"

#include "nodes/template/QJTemplateValueFormatter.h"
#include "nodes/template/QJTemplateValueSource.h"

#include "foundation/QJLog.h"
#include "host/RWLink.h"
#include "host/RWPage.h"

#include <QColor>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// A node stand-in: values and definitions by id, a document store that maps
// addresses into "file:///store/", published images written into "files/", a
// bitmap cache, and a cloud client that records every call.
class FakeValueSource : public QJTemplateValueSource
{
public:
    // The values customValue answers by key. A missing key gives an invalid QVariant.
    QVariantMap values;
    // Definitions returned by customItemForKey. The tests store options such as "round", "encode"
    // and "prefix" here.
    QMap<QString, QVariantMap> definitions;
    // Bitmap ids by key. A key that is absent yields an empty string.
    QMap<QString, QString> bitmaps;
    // Every publish and cloud call appends one line here, in call order. An empty list proves that
    // no such call was made.
    mutable QStringList calls;

    QVariant customValue(const QString &key) const override { return values.value(key); }
    QVariantMap customItemForKey(const QString &key) const override { return definitions.value(key); }
    bool isPreviewMode() const override { return false; }
    QVariantMap exportParameterDictionary() const override { return {}; }
    std::shared_ptr<RWPage> hostPage() const override { return nullptr; }
    QString filesFolderName() const override { return u"files"_s; }
    QString pageGuid() const override { return u"GUID"_s; }
    QString nodeUid() const override { return u"UID"_s; }

    // Reads the bookmark bytes as URL text, so a test can store an address as a QByteArray.
    QUrl URLWithBookmark(const QByteArray &bookmark) const override
    {
        return QUrl(QString::fromUtf8(bookmark));
    }
    QUrl urlForUrl(const QUrl &url) const override
    {
        return QUrl(u"file:///store/"_s + url.fileName());
    }
    // For example, key "url" with path "../" yields "../files/url.png", which matches the
    // expectation in FilesAndDerivedImages.
    QString publishedImageSrcForKey(const QString &key, const QString &path) override
    {
        calls.append(u"publish "_s + key + u' ' + path);
        return path + u"files/"_s + key + u".png"_s;
    }
    QString bitmapUUIDForKey(const QString &key) override { return bitmaps.value(key); }
    QString cloudValueForURL(const QUrl &url, const QString &keyPath, QString *) override
    {
        calls.append(u"value "_s + url.toString() + u' ' + keyPath);
        return u"fetched value"_s;
    }
    QString cloudContentForURL(const QUrl &url, QString *) override
    {
        calls.append(u"content "_s + url.toString());
        return u"fetched content"_s;
    }
};

// The operand is inserted only when non-null, so modifiers(".") gives a map with no operand key at
// all.
QVariantMap modifiers(const QString &op, const QString &operand = QString())
{
    QVariantMap result{{u"operator"_s, op}};
    if (!operand.isNull())
        result.insert(u"operand"_s, operand);
    return result;
}

QVariantMap math(const QVariant &arg1, const QVariant &arg2, const QVariant &op)
{
    return {{u"type"_s, u"math"_s}, {u"arg1"_s, arg1}, {u"arg2"_s, arg2}, {u"operator"_s, op}};
}

QVariant linkValue(const QString &name, const QString &href, const QString &title)
{
    RWLink link = RWLink::initWithHREF(href, false);
    link.setName(name);
    link.setTitle(title);
    return QVariant::fromValue(link);
}

// One formatting case, which always uses "key" as the lookup key.
struct Case {
    const char *what;
    QVariant value;
    QVariantMap definition;
    QVariantMap modifiers;
    QString expected; // null: no text
};

// Each case gets a new source and formatter, so no state leaks between cases. Text and null-ness
// are compared separately because QString equality treats null and empty as the same.
void expectCases(const std::initializer_list<Case> &cases, bool forPublish = false)
{
    for (const Case &c : cases) {
        FakeValueSource source;
        source.values.insert(u"key"_s, c.value);
        if (!c.definition.isEmpty())
            source.definitions.insert(u"key"_s, c.definition);
        QJTemplateValueFormatter formatter(source);
        const QString text = formatter.stringForCustom(u"key"_s, c.modifiers, forPublish, u"../"_s);
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(text.isNull(), c.expected.isNull()) << c.what;
    }
}

} // namespace

TEST(QJTemplateValueFormatter, NumbersAndTruthValues)
{
    const QVariantMap noRound{{u"round"_s, false}};
    // Rounding goes away from zero. Out-of-range values clamp to the int limits, and NaN prints as
    // "0". As a float, 2.675 lies just below 2.675, so it prints "2.67".
    expectCases({
        {"2.5 rounds away from zero", 2.5, {}, {}, u"3"_s},
        {"-2.5 rounds away from zero", -2.5, {}, {}, u"-3"_s},
        {"an integer", 7, {}, {}, u"7"_s},
        {"round false prints two decimals", 2.5, noRound, {}, u"2.50"_s},
        {"the float is printed, not the double", 2.675, noRound, {}, u"2.67"_s},
        {"round as the number 0", 2.5, {{u"round"_s, 0}}, {}, u"2.50"_s},
        {"too large to print as an integer", 1e20, {}, {}, u"2147483647"_s},
        {"too small to print as an integer", -1e20, {}, {}, u"-2147483648"_s},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), {}, {}, u"0"_s},
        {"modifiers do not apply to numbers", 4, {}, modifiers(u"+"_s, u"1"_s), u"4"_s},
        {"true", true, {}, {}, u"True"_s},
        {"false", false, {}, {}, u"False"_s},
        {"trueValue text", true, {{u"trueValue"_s, u"yes"_s}}, {}, u"yes"_s},
        {"falseValue text", false, {{u"falseValue"_s, u"no"_s}}, {}, u"no"_s},
        {"trueValue that is no text", true, {{u"trueValue"_s, 1}}, {}, u"True"_s},
    });
}

// With "round" false a number prints as C's "%0.2f" of its float: exact ties
// go to the even hundredth, negative zero keeps its sign, and a computed value
// follows the same rule.
TEST(QJTemplateValueFormatter, TwoDecimalsAreTheCLibrarysOnTheFloat)
{
    const QVariantMap noRound{{u"round"_s, false}};
    // The reference formatting comes from the C library, so the expected text follows the
    // platform's own rounding of ties.
    const auto printf2 = [](float value) {
        char text[64];
        std::snprintf(text, sizeof text, "%0.2f", double(value));
        return QString::fromLatin1(text);
    };
    // These values cover exact binary ties, negative zero, tiny values, values near the float
    // maximum, and 16777216.125, which a float cannot hold exactly.
    const double values[] = {0.125,   -0.125,  0.625,     -0.625,  0.375,        2.125,   1024.875,
                             -8.375,  0.005,   0.0050001, 0.12501, 0.12499,      -0.0,    -0.001,
                             1e-30,   -1e-30,  3.4e38,    -3.4e38, 16777216.125, 1234.5,  0.1};
    for (const double value : values) {
        SCOPED_TRACE(value);
        const QString expected = printf2(float(value));
        FakeValueSource source;
        source.values = {{u"key"_s, value}};
        source.definitions = {{u"key"_s, noRound}};
        EXPECT_EQ(QJTemplateValueFormatter(source).stringForCustom(u"key"_s, {}, false, QString()), expected);
    }
    // Pins the assumption the loop depends on: the C library prints the tie 0.125 as "0.12".
    EXPECT_EQ(printf2(0.125f), u"0.12"_s) << "the C library's own ties, as the cases above rely on";

    FakeValueSource source;
    // 0 times -1 gives negative zero, which prints as "-0.00".
    source.values = {{u"key"_s, math(0, -1, u"*"_s)}};
    source.definitions = {{u"key"_s, noRound}};
    EXPECT_EQ(QJTemplateValueFormatter(source).stringForCustom(u"key"_s, {}, false, QString()), u"-0.00"_s);
}

TEST(QJTemplateValueFormatter, TextAndEscaping)
{
    // The expected forms show the rules. HTML escapes <, > and & but not quotes or backslashes.
    // PHP escapes quotes and backslashes. JS does the same and also turns < into \x3C.
    const QString text = u"<a & 'b'>\\"_s;
    const QString html = u"&lt;a &amp; 'b'&gt;\\"_s;
    const QString php = u"<a & \\'b\\'>\\\\"_s;
    const QString js = u"\\x3Ca & \\'b\\'>\\\\"_s;
    // The "encode" definition is checked first, but once it applies, an "encodeJS" operand still
    // switches it to JS. The operand's operator is ignored, and names must match case exactly.
    expectCases({
        {"no escaping", text, {}, {}, text},
        {"operand encodeHTML", text, {}, modifiers(u"."_s, u"encodeHTML"_s), html},
        {"the operator is not looked at", text, {}, modifiers(u"+"_s, u"encodeHTML"_s), html},
        {"an unknown operand", text, {}, modifiers(u"."_s, u"encodeFoo"_s), text},
        {"names are case-sensitive", text, {}, modifiers(u"."_s, u"encodehtml"_s), text},
        {"encode HTML", text, {{u"encode"_s, u"HTML"_s}}, {}, html},
        {"encode html is no rule", text, {{u"encode"_s, u"html"_s}}, {}, text},
        {"encode php", text, {{u"encode"_s, u"php"_s}}, {}, php},
        {"the first rule wins over a later operand", text, {{u"encode"_s, u"php"_s}},
         modifiers(u"."_s, u"encodeHTML"_s), php},
        {"within the first rule the operand decides", text, {{u"encode"_s, u"php"_s}},
         modifiers(u"."_s, u"encodeJS"_s), js},
        {"encode js", text, {{u"encode"_s, u"js"_s}}, {}, js},
        {"encode that is no text", text, {{u"encode"_s, 1}}, {}, text},
    });
}

TEST(QJTemplateValueFormatter, JavaScriptEscaperEndsNeitherStringNorScript)
{
    // Carriage return, line feed, backslash, U+2028, U+2029 and "</" are all escaped. As a result,
    // the output can end neither a JS string literal nor a script element.
    const QString value = u"it's\r\nC:\\dir\u2028\u2029</script><script>x()</script>"_s;
    expectCases({{"js", value, {{u"encode"_s, u"js"_s}}, {},
                  u"it\\'s\\r\\nC:\\\\dir\\u2028\\u2029\\x3C/script>\\x3Cscript>x()\\x3C/script>"_s}});
}

TEST(QJTemplateValueFormatter, ColoursWithChannelArithmetic)
{
    // The channels are 200, 100 and 50, which is #c86432. With +100 they become 300, 200 and 150,
    // so the result is ff c8 96. With -60 they become 140, 40 and -10, so the result is 8c 28 00.
    const QColor colour(200, 100, 50);
    QColor translucent(200, 100, 50);
    translucent.setAlphaF(0.25f);
    expectCases({
        {"no modifier", colour, {}, {}, u"#c86432"_s},
        {"+100 holds at 255", colour, {}, modifiers(u"+"_s, u"100"_s), u"#ffc896"_s},
        {"*2 holds at 255", colour, {}, modifiers(u"*"_s, u"2"_s), u"#ffc864"_s},
        {"-60 holds at 0", colour, {}, modifiers(u"-"_s, u"60"_s), u"#8c2800"_s},
        {"fractions are cut", colour, {}, modifiers(u"+"_s, u"0.5"_s), u"#c86432"_s},
        {"* a negative factor", colour, {}, modifiers(u"*"_s, u"-1"_s), u"#000000"_s},
        {"another operator", colour, {}, modifiers(u"/"_s, u"2"_s), u"#c86432"_s},
        {"empty prefix", colour, {{u"prefix"_s, u""_s}}, {}, u"c86432"_s},
        {"own prefix", colour, {{u"prefix"_s, u"0x"_s}}, {}, u"0xc86432"_s},
        {"opacity is not written", translucent, {}, {}, u"#c86432"_s},
    });
    FakeValueSource source;
    QJTemplateValueFormatter formatter(source);
    // The colour entry point can also be called directly with a null third argument.
    EXPECT_EQ(formatter.stringForCustomWithColor(u"key"_s, colour, nullptr), u"#c86432"_s);
}

TEST(QJTemplateValueFormatter, LinksAsAnchorsAndAttributes)
{
    // The href contains & and the title contains double quotes. Both are escaped in anchors and in
    // single attributes.
    const QVariant link = linkValue(u"Home"_s, u"https://example.org/?a=1&b"_s, u"The \"home\""_s);
    const QVariant untitled = linkValue(u"Home"_s, u"/index.html"_s, QString());
    const QVariant unnamed = linkValue(QString(), u"/index.html"_s, QString());
    // The "-" operator with an operand picks one attribute, matching its name case-insensitively.
    // A missing attribute gives empty text, and any other operator writes the full anchor. A link
    // with no name gives a bare "<a>".
    expectCases({
        {"anchor with title", link, {}, {},
         u"<a href=\"https://example.org/?a=1&amp;b\" title=\"The &quot;home&quot;\">"_s},
        {"anchor without title", untitled, {}, {}, u"<a href=\"/index.html\">"_s},
        {"href", link, {}, modifiers(u"-"_s, u"href"_s), u"https://example.org/?a=1&amp;b"_s},
        {"attribute names ignore case", link, {}, modifiers(u"-"_s, u"TITLE"_s), u"The &quot;home&quot;"_s},
        {"no title attribute", untitled, {}, modifiers(u"-"_s, u"title"_s), u""_s},
        {"a dot in the name is a dot", link, {}, modifiers(u"-"_s, u"hre."_s), u""_s},
        {"another operator writes the anchor", untitled, {}, modifiers(u"+"_s, u"href"_s),
         u"<a href=\"/index.html\">"_s},
        {"no name", unnamed, {}, {}, u"<a>"_s},
        {"no name, attribute", unnamed, {}, modifiers(u"-"_s, u"href"_s), u""_s},
    });
}

TEST(QJTemplateValueFormatter, FilesAndDerivedImages)
{
    const QVariantMap transform{{u"type"_s, u"imageTransform"_s}, {u"imageID"_s, u"photo"_s}};
    const QUrl address(u"file:///Users/someone/a b.png"_s);
    {
        FakeValueSource source;
        source.values = {{u"url"_s, address}, {u"bookmark"_s, QByteArray("file:///x/c.png")}, {u"t"_s, transform}};
        QJTemplateValueFormatter formatter(source);
        // Publishing writes every one through the published image source.
        for (const QString &key : {u"url"_s, u"bookmark"_s, u"t"_s})
            EXPECT_EQ(formatter.stringForCustom(key, {}, true, u"../"_s), u"../files/"_s + key + u".png"_s);
        EXPECT_EQ(source.calls, (QStringList{u"publish url ../"_s, u"publish bookmark ../"_s, u"publish t ../"_s}));
    }
    FakeValueSource source;
    source.values = {{u"url"_s, address}, {u"bookmark"_s, QByteArray("file:///x/c%20d.png")}, {u"t"_s, transform},
                     {u"none"_s, transform}};
    source.bitmaps = {{u"t"_s, u"B1"_s}};
    QJTemplateValueFormatter formatter(source);
    // Outside publishing, addresses go through urlForUrl. A transform becomes a preview URL built
    // from the page GUID, the node UID, the key and its bitmap id. A transform with no bitmap
    // gives null, and no calls are made.
    EXPECT_EQ(formatter.stringForCustom(u"url"_s, {}, false, QString()), u"file:///store/a%20b.png"_s);
    EXPECT_EQ(formatter.stringForCustom(u"bookmark"_s, {}, false, QString()), u"file:///store/c%20d.png"_s);
    EXPECT_EQ(formatter.stringForCustom(u"t"_s, {}, false, QString()), u"qjcairnspreview:///GUID/UID/t?B1"_s);
    EXPECT_TRUE(formatter.stringForCustom(u"none"_s, {}, false, QString()).isNull());
    EXPECT_TRUE(source.calls.isEmpty());
}

TEST(QJTemplateValueFormatter, ComputedNumbers)
{
    const QVariantMap noRound{{u"round"_s, false}};
    struct MathCase {
        const char *what;
        QVariantMap definition;
        QVariantMap keyDefinition;
        QString expected;
    };
    // "w" has no definition, so 5.4 rounds to 5, 5/2 is 2.5, and the result rounds to 3. "raw" is
    // unrounded, so 5.4/2 gives "2.70". "12.5 px" counts as 12.5, so 12.5+1 gives "13.50". The
    // nested value is 2+4+1, which is 7. The sum case is 2*3 + (10-4), which is 12.
    const MathCase cases[] = {
        {"w rounded, then halved", math(u"w"_s, 2, u"/"_s), {}, u"3"_s},
        {"printed with two decimals", math(u"w"_s, 2, u"/"_s), noRound, u"2.50"_s},
        {"w unrounded", math(u"raw"_s, 2, u"/"_s), noRound, u"2.70"_s},
        {"division by zero", math(u"w"_s, 0, u"/"_s), {}, u"0"_s},
        {"++ ignores arg2", math(3, 100, u"++"_s), {}, u"4"_s},
        {"--", math(3, 100, u"--"_s), {}, u"2"_s},
        {"+ - *", math(math(2, 3, u"*"_s), math(10, 4, u"-"_s), u"+"_s), {}, u"12"_s},
        {"a text value counts its leading number", math(u"text"_s, 1, u"+"_s), noRound, u"13.50"_s},
        {"a missing property counts 0", math(u"missing"_s, 1, u"+"_s), {}, u"1"_s},
        {"a value of another kind counts 0", math(u"list"_s, 1, u"+"_s), {}, u"1"_s},
        {"a property holding a definition", math(u"nested"_s, 1, u"+"_s), {}, u"7"_s},
        {"an unknown operator", math(1, 2, u"%"_s), {}, u"0"_s},
        {"an operator that is no text", math(1, 2, 5), {}, u"0"_s},
        {"absent arguments count 0", QVariantMap{{u"type"_s, u"math"_s}, {u"operator"_s, u"+"_s}}, {}, u"0"_s},
    };
    for (const MathCase &c : cases) {
        FakeValueSource source;
        // Every case can refer to these same properties by name.
        source.values = {{u"key"_s, c.definition}, {u"w"_s, 5.4}, {u"raw"_s, 5.4}, {u"text"_s, u"12.5 px"_s},
                         {u"list"_s, QVariantList{1, 2}}, {u"nested"_s, math(2, 4, u"+"_s)}};
        source.definitions = {{u"raw"_s, noRound}};
        if (!c.keyDefinition.isEmpty())
            source.definitions.insert(u"key"_s, c.keyDefinition);
        QJTemplateValueFormatter formatter(source);
        EXPECT_EQ(formatter.stringForCustom(u"key"_s, {}, false, QString()), c.expected) << c.what;
    }
    FakeValueSource source;
    QJTemplateValueFormatter formatter(source);
    // An empty definition gives the integer 0, and floatForMath returns the result as a float.
    EXPECT_EQ(formatter.valueForMath({}), QVariant(0));
    EXPECT_EQ(formatter.floatForMath(math(1.5, 2, u"*"_s)), 3.0f);
}

TEST(QJTemplateValueFormatter, SelfReferringComputationsCountZero)
{
    FakeValueSource source;
    // Direct self-reference, a double self-reference, and a two-step cycle between a and b.
    source.values = {{u"self"_s, math(u"self"_s, 1, u"+"_s)},
                     {u"both"_s, math(u"both"_s, u"both"_s, u"+"_s)},
                     {u"a"_s, math(u"b"_s, 1, u"+"_s)},
                     {u"b"_s, math(u"a"_s, 1, u"+"_s)}};
    QJTemplateValueFormatter formatter(source);
    for (const QString &key : {u"self"_s, u"both"_s, u"a"_s}) {
        // A fresh capture for each key, so exactly one logged line is attributed to each
        // evaluation.
        QJLogCapture log;
        EXPECT_EQ(formatter.stringForCustom(key, {}, false, QString()), u"0"_s) << key.toStdString();
        EXPECT_EQ(log.lines().size(), 1) << key.toStdString();
    }
}

TEST(QJTemplateValueFormatter, FetchedContentOnlyFromTheWeb)
{
    const QVariantMap rest{{u"type"_s, u"rest"_s}, {u"endpoint"_s, u"address"_s}};
    struct RestCase {
        QVariant address;
        QVariantMap modifiers;
        QString expected;
        QString call;
    };
    // Only http and https addresses are fetched, and the scheme matches case-insensitively. A
    // non-empty operand becomes the key path for cloudValueForURL. A "." operator with no operand
    // fetches the whole content. Other schemes, empty or malformed addresses, and non-text values
    // give null with no call.
    const RestCase cases[] = {
        {u"https://example.org/feed"_s, {}, u"fetched content"_s, u"content https://example.org/feed"_s},
        {u"HTTP://example.org/feed"_s, modifiers(u"."_s, u"items.0.title"_s), u"fetched value"_s,
         u"value http://example.org/feed items.0.title"_s},
        {u"http://example.org/"_s, modifiers(u"."_s), u"fetched content"_s, u"content http://example.org/"_s},
        {u"file:///etc/passwd"_s, {}, QString(), QString()},
        {u"data:text/plain,secret"_s, {}, QString(), QString()},
        {u"ftp://example.org/feed"_s, {}, QString(), QString()},
        {u""_s, {}, QString(), QString()},
        {u"http://exa mple.org/%zz"_s, {}, QString(), QString()},
        {42, {}, QString(), QString()},
    };
    for (const RestCase &c : cases) {
        FakeValueSource source;
        source.values = {{u"key"_s, rest}, {u"address"_s, c.address}};
        QJTemplateValueFormatter formatter(source);
        const QString text = formatter.stringForCustom(u"key"_s, c.modifiers, false, QString());
        EXPECT_EQ(text, c.expected) << c.address.toString().toStdString();
        // Every refused address must also make no cloud call.
        EXPECT_EQ(source.calls, c.call.isNull() ? QStringList() : QStringList{c.call})
            << c.address.toString().toStdString();
    }
}

TEST(QJTemplateValueFormatter, KindsWithoutTextAnswerNone)
{
    // A list, a date, or a definition without a known type gives null text, while an empty string
    // stays empty and not null.
    expectCases({
        {"no value", QVariant(), {}, {}, QString()},
        {"a list", QVariantList{u"a"_s}, {}, {}, QString()},
        {"a date", QDateTime::fromSecsSinceEpoch(0), {}, {}, QString()},
        {"a definition without type", QVariantMap{{u"arg1"_s, 1}}, {}, {}, QString()},
        {"a definition of another type", QVariantMap{{u"type"_s, u"slider"_s}}, {}, {}, QString()},
        {"an empty text stays empty", u""_s, {}, {}, u""_s},
    });
}
