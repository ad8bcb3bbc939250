/*
 * Turns the value of a node property, taken from a QJTemplateValueSource, into the text a template
 * token puts in. stringForCustom chooses a formatter by the value's exact type. Strings are
 * escaped as the token's operand or the definition's "encode" asks. Numbers become truth words,
 * rounded integers or two-decimal text. Colors are shifted channel by channel by the token's
 * operator and operand. Links are exported to an anchor or one of its attributes. Addresses and
 * images give stored or published addresses. Dictionaries of type math, rest or imageTransform are
 * routed on to further formatters. Math definitions evaluate recursively under a depth cap shared
 * through a flag.
 */
#include "QJTemplateValueFormatter.h"

#include "QJTemplateValueSource.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "host/RMColor.h"
#include "host/RMHTML.h"
#include "host/RMJavaScriptString.h"
#include "host/RMString.h"
#include "nodes/QJPreviewImageAddress.h"
#include "host/RWLink.h"
#include "host/RWPage.h"
#include "kit/QJPropertyDefinition.h"
#include "foundation/QJValueReader.h"
#include "foundation/QJIcuString.h"

#include <QHash>

#include <unicode/regex.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// The keys under which a token's operator and operand arrive in the modifiers map.
const QString kOperator = QStringLiteral("operator");
const QString kOperand = QStringLiteral("operand");

// A number of any kind: a truth value (a number made from a boolean) or a numeric value.
bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool || QJValueReader::isNumber(value);
}

QString modifier(const QVariantMap &modifiers, const QString &name)
{
    const QVariant value = modifiers.value(name);
    // An absent or non-string modifier gives a null QString, which callers test with isNull to
    // tell "none given".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// The attribute pattern "(?i).*%@=\"([^\"]*)\".*" for one name, compiled once per
// name and thread. The name is quoted: in it "." is a dot, not any character.
const icu::RegexPattern *attributePattern(const QString &name)
{
    // A name whose pattern fails to compile is stored as null too, so it is not compiled again and
    // keeps answering null.
    thread_local QHash<QString, std::shared_ptr<icu::RegexPattern>> patterns;
    auto found = patterns.constFind(name);
    if (found != patterns.constEnd())
        return found->get();
    QString quoted = name;
    // Inside \Q...\E a "\E" in the name would end the quoting early; each is rewritten to close
    // the quote, match a literal backslash and E, and reopen it. Example: a\Eb becomes a\E\\E\Qb.
    quoted.replace(QStringLiteral("\\E"), QStringLiteral("\\E\\\\E\\Q"));
    // The leading and trailing ".*" make the match cover the whole line, so replacing it by group
    // 1 leaves only the value. The greedy leading ".*" makes the last occurrence of name=" on a
    // line win. Example: href on <a href="p.html">x</a> gives p.html.
    const QString text = QStringLiteral("(?i).*\\Q") + quoted + QStringLiteral("\\E=\"([^\"]*)\".*");
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        QJIcuString::toIcu(text), 0, parseError, status));
    if (U_FAILURE(status))
        pattern.reset();
    patterns.insert(name, pattern);
    return pattern.get();
}

// The anchor text replaced by the value of one of its attributes; "" when the
// pattern matches nothing (ICU would answer the text unchanged).
QString attributeValue(const QString &anchor, const QString &name)
{
    const icu::RegexPattern *pattern = attributePattern(name);
    if (!pattern)
        return QStringLiteral("");
    const icu::UnicodeString input = QJIcuString::toIcu(anchor);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status))
        return QStringLiteral("");
    icu::UnicodeString output;
    int count = 0;
    // A hand-written replace-all with "$1"; the count tells "no match" apart from a match that
    // left an empty value.
    while (matcher->find(status) && U_SUCCESS(status)) {
        matcher->appendReplacement(output, icu::UnicodeString(u"$1"), status);
        ++count;
    }
    if (count == 0 || U_FAILURE(status))
        return QStringLiteral("");
    matcher->appendTail(output);
    return QJIcuString::fromIcu(output);
}

int channel(float component)
{
    // Example: 0.5 gives 127.5, rounded to 128; components outside 0..1 are clamped first.
    return int(std::round(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

} // namespace

QJTemplateValueFormatter::QJTemplateValueFormatter(QJTemplateValueSource &source)
    : m_source(source)
{
}

QString QJTemplateValueFormatter::stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                                                  const QString &path)
{
    const QVariant value = m_source.customValue(key);
    // No value at all answers a null string, which the context contract reads as "none".
    if (!value.isValid())
        return QString();
    // The exact kind, in this order: a truth value before a number, data before
    // an address. Kinds not listed give no text of their own.
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return stringForCustomWithUnencodedString(key, value.toString(), modifiers);
    // Byte data is turned into an address by the source's URLWithBookmark, then formatted as an
    // address.
    if (type == QMetaType::QByteArray)
        return stringForCustomWithURL(key, m_source.URLWithBookmark(value.toByteArray()), forPublish, path);
    if (type == QMetaType::QUrl)
        return stringForCustomWithURL(key, value.toUrl(), forPublish, path);
    if (isNumber(value))
        return stringForCustomWithNumber(key, value);
    // The modifiers are passed, so the channel arithmetic applies; a null pointer would give the
    // color unchanged.
    if (type == QMetaType::QColor)
        return stringForCustomWithColor(key, value.value<QColor>(), &modifiers);
    if (type == QMetaType::QVariantMap)
        return stringForCustomWithDictionary(key, value.toMap(), modifiers, forPublish, path);
    if (type == qMetaTypeId<RWLink>())
        return stringForCustomWithLink(key, value, modifiers);
    return QString();
}

QString QJTemplateValueFormatter::stringForCustomWithUnencodedString(const QString &key, const QString &text,
                                                                     const QVariantMap &modifiers) const
{
    const QJPropertyDefinition definition(m_source.customItemForKey(key));
    const QString encode = definition.value(QStringLiteral("encode")).typeId() == QMetaType::QString
                               ? definition.value(QStringLiteral("encode")).toString()
                               : QString();
    const QString operand = modifier(modifiers, kOperand);
    // With neither an operand nor an "encode" the text goes in unescaped.
    if (encode.isNull() && operand.isNull())
        return text;
    // The first rule that applies wins; within the first, an operand decides
    // before "encode" does.
    if (operand == u"encodePHP")
        return RMString::stringEscapedForInclusionInSingleQuotedPHPString(text);
    if (operand == u"encodeJS")
        return RMJavaScriptString::stringEscapedForInclusionInSingleQuotedJavaScriptString(text);
    if (encode == u"php")
        return RMString::stringEscapedForInclusionInSingleQuotedPHPString(text);
    if (encode == u"js")
        return RMJavaScriptString::stringEscapedForInclusionInSingleQuotedJavaScriptString(text);
    if (operand == u"encodeFile" || encode == u"file")
        return RMString::stringEscapedForFilename(text);
    if (operand == u"encodeHTML" || encode == u"HTML")
        return RMString::stringEscapedForHTMLElementText(text);
    if (operand == u"encodeHTMLAttribute" || encode == u"HTMLAttribute")
        return RMString::stringEscapedForHTMLAttribute(text);
    if (operand == u"encodeXML" || encode == u"XML")
        return RMString::stringEscapedForXMLElementText(text);
    return text;
}

QString QJTemplateValueFormatter::stringForCustomWithNumber(const QString &key, const QVariant &number) const
{
    // Tested before the float path, which would otherwise turn a boolean into 1 or 0.
    if (number.typeId() == QMetaType::Bool)
        return stringForCustomWithBOOL(key, number.toBool());
    return stringForCustomWithFloat(key, number.toFloat());
}

QString QJTemplateValueFormatter::stringForCustomWithBOOL(const QString &key, bool flag) const
{
    const QVariantMap definition = m_source.customItemForKey(key);
    const QVariant text = definition.value(flag ? QStringLiteral("trueValue") : QStringLiteral("falseValue"));
    if (text.typeId() == QMetaType::QString)
        return text.toString();
    // Fallback words when the definition gives no string; the numeric conditional pattern reads
    // "True" and "False".
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

QString QJTemplateValueFormatter::integerText(float value)
{
    // Rounded half away from zero (2.5 gives 3), then clamped into int range, so a huge float
    // cannot overflow the integer conversion.
    return QString::number(QJValueReader::clampToInt(double(std::round(value))));
}

QString QJTemplateValueFormatter::twoDecimalText(float value)
{
    // std::to_chars writes what printf writes in the C locale, whatever the
    // process locale; Qt's own formatting rounds exact ties away from zero.
    // 48 characters hold the largest float's 39 digits, sign and decimals.
    char text[48];
    // Example: 3.0f gives "3.00" and -0.5f gives "-0.50". A conversion error answers a null
    // string.
    const auto end = std::to_chars(std::begin(text), std::end(text), double(value), std::chars_format::fixed, 2);
    if (end.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, end.ptr - text);
}

QString QJTemplateValueFormatter::stringForCustomWithFloat(const QString &key, float value) const
{
    const QJPropertyDefinition definition(m_source.customItemForKey(key));
    // Example: 2.5 gives "3" when the definition rounds, "2.50" when it does not.
    if (!definition.round())
        return twoDecimalText(value);
    return integerText(value);
}

QString QJTemplateValueFormatter::stringForCustomWithColor(const QString &key, const QColor &color,
                                                           const QVariantMap *modifiers) const
{
    // sRGB stands in for the platform's calibrated RGB.
    const QColor rgb = color.toRgb();
    QColor written = rgb;
    if (modifiers) {
        float red = 0, green = 0, blue = 0;
        rgb.getRgbF(&red, &green, &blue);
        // Channels are worked as integers 0..255 so the operand reads in those units.
        int channels[3] = {channel(red), channel(green), channel(blue)};
        const QString op = modifier(*modifiers, kOperator);
        const float d = NSString::floatValue(modifier(*modifiers, kOperand));
        for (int &c : channels) {
            float result = float(c);
            // Example: a channel of 200 with "+" and operand 100 gives min(300, 255) = 255; with
            // "*" and 0.5 it gives 100. Any other operator leaves the channels as they were.
            if (op == u"+")
                result = std::min(result + d, 255.0f);
            else if (op == u"-")
                result = std::max(result - d, 0.0f);
            else if (op == u"*")
                result = std::max(result * d, 0.0f);
            // Truncated towards zero, then kept within 0..255 (NaN counts 0).
            c = std::isnan(result) ? 0 : int(std::clamp(std::trunc(result), 0.0f, 255.0f));
        }
        // Alpha is always written as 1; the color's own alpha is dropped.
        written = QColor::fromRgbF(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, 1.0f);
    }
    const QJPropertyDefinition definition(m_source.customItemForKey(key));
    // The first character of the HTML color string is dropped and the definition's prefix put in
    // its place.
    return definition.prefix() + RMColor::htmlColorString(written).mid(1);
}

QString QJTemplateValueFormatter::stringForCustomWithLink(const QString &key, const QVariant &value,
                                                          const QVariantMap &modifiers) const
{
    Q_UNUSED(key);
    const QString op = modifier(modifiers, kOperator);
    const RWLink link = value.value<RWLink>();
    if (!value.isValid() || link.name().isEmpty())
        return op == u"-" ? QStringLiteral("") : QStringLiteral("<a>");
    QString anchor = QStringLiteral("");
    const auto exporter = RMHTML::HTMLExporterWithParameterDictionary(m_source.exportParameterDictionary());
    // Without an exporter the anchor stays "", and the attribute form then also answers "".
    if (exporter) {
        const auto page = m_source.hostPage();
        exporter->processLink(link, page.get(), 0, anchor, m_source.filesFolderName());
    }
    if (op != u"-")
        return anchor;
    // The "-" form (e.g. "%id=link -href%") answers the value of the attribute named by the
    // operand.
    return attributeValue(anchor, modifier(modifiers, kOperand));
}

QString QJTemplateValueFormatter::stringForCustomWithURL(const QString &key, const QUrl &url, bool forPublish,
                                                         const QString &path)
{
    // When publishing, the source's published src is answered whatever the address is.
    if (forPublish)
        return m_source.publishedImageSrcForKey(key, path);
    if (url.isValid()) {
        const QUrl stored = m_source.urlForUrl(url);
        return stored.isValid() ? stored.toString(QUrl::FullyEncoded) : QString();
    }
    // No valid address (as imageTransform passes) falls back to the stored bitmap's id; without
    // one there is no value.
    const QString uuid = m_source.bitmapUUIDForKey(key);
    if (uuid.isNull())
        return QString();
    return QJPreviewImageAddress{m_source.pageGuid(), m_source.nodeUid(), key, uuid}.toString();
}

QString QJTemplateValueFormatter::stringForCustomWithDictionary(const QString &key, const QVariantMap &definition,
                                                                const QVariantMap &modifiers, bool forPublish,
                                                                const QString &path)
{
    const QVariant type = definition.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString)
        return QString();
    const QString name = type.toString();
    if (name == u"math")
        return stringForCustomWithFloat(key, floatForMath(definition));
    if (name == u"rest") {
        const QVariant endpoint = definition.value(QStringLiteral("endpoint"));
        if (endpoint.typeId() != QMetaType::QString)
            return QString();
        // The endpoint names another property, whose string value is the address to read.
        const QVariant address = m_source.customValue(endpoint.toString());
        if (address.typeId() != QMetaType::QString)
            return QString();
        return stringForCustomWithCloudURL(key, modifiers, address.toString());
    }
    if (name == u"imageTransform")
        return stringForCustomWithURL(key, QUrl(), forPublish, path);
    return QString();
}

QString QJTemplateValueFormatter::stringForCustomWithCloudURL(const QString &key, const QVariantMap &modifiers,
                                                              const QString &address)
{
    if (address.isEmpty())
        return QString();
    // Strict mode makes an address with invalid characters invalid instead of having them
    // corrected.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        m_source.reportCloudReadFailure(key, address, QStringLiteral("not a valid address"));
        return QString();
    }
    // Only web addresses are fetched: a bundle's "file:" default would otherwise
    // copy local files into the published page.
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        m_source.reportCloudReadFailure(key, address, QStringLiteral("%1: addresses are not read").arg(url.scheme()));
        return QString();
    }
    const QString operand = modifier(modifiers, kOperand);
    QString failure;
    // The "." operator with an operand asks for one value from the content; any other token reads
    // the whole content. A reported failure still answers whatever value came back.
    const QString value = modifier(modifiers, kOperator) == u"." && !operand.isEmpty()
                              ? m_source.cloudValueForURL(url, operand, &failure)
                              : m_source.cloudContentForURL(url, &failure);
    if (!failure.isEmpty())
        m_source.reportCloudReadFailure(key, address, failure);
    return value;
}

float QJTemplateValueFormatter::argumentValue(const QVariant &argument, int depth, bool *tooDeep) const
{
    const int type = argument.typeId();
    if (isNumber(argument))
        return argument.toFloat();
    // A nested definition counts one level deeper, as does a named property holding one.
    if (type == QMetaType::QVariantMap)
        return mathValue(argument.toMap(), depth + 1, tooDeep);
    if (type != QMetaType::QString)
        return 0;
    // A string names another property of the node.
    const QString name = argument.toString();
    const QVariant value = m_source.customValue(name);
    const int valueType = value.typeId();
    if (isNumber(value)) {
        const float number = value.toFloat();
        // Rounded exactly when the named property's own definition rounds, as formatting it would.
        return QJPropertyDefinition(m_source.customItemForKey(name)).round() ? std::round(number) : number;
    }
    if (valueType == QMetaType::QVariantMap)
        return mathValue(value.toMap(), depth + 1, tooDeep);
    if (valueType == QMetaType::QString)
        return NSString::floatValue(value.toString());
    return 0;
}

float QJTemplateValueFormatter::mathValue(const QVariantMap &definition, int depth, bool *tooDeep) const
{
    // A definition naming itself, or a cycle of them, would recurse without end;
    // once too deep, the whole computation counts 0.
    if (*tooDeep)
        return 0;
    // Depth starts at 0 in valueForMath. Passing the cap sets the shared flag, which stops the
    // sibling argument and every enclosing level through the checks before and after the
    // arguments.
    if (depth > QJPropertyDefinition::maximumMathDepth) {
        *tooDeep = true;
        QJLog::log("valueForMath", QStringLiteral("definitions nest deeper than %1; the value counts 0")
                                       .arg(QJPropertyDefinition::maximumMathDepth));
        return 0;
    }
    const QJPropertyDefinition math(definition);
    // Both arguments are always evaluated, even for increment and decrement, which use only a.
    const float a = argumentValue(math.argument1(), depth, tooDeep);
    const float b = argumentValue(math.argument2(), depth, tooDeep);
    if (*tooDeep)
        return 0;
    switch (math.mathOperator()) {
    case QJPropertyDefinition::MathOperator::Plus: return a + b;
    case QJPropertyDefinition::MathOperator::Minus: return a - b;
    case QJPropertyDefinition::MathOperator::Times: return a * b;
    // A zero divisor gives 0 instead of an infinity or NaN.
    case QJPropertyDefinition::MathOperator::Divide: return b == 0 ? 0 : a / b;
    case QJPropertyDefinition::MathOperator::Increment: return a + 1;
    case QJPropertyDefinition::MathOperator::Decrement: return a - 1;
    case QJPropertyDefinition::MathOperator::Invalid: break;
    }
    return 0;
}

QVariant QJTemplateValueFormatter::valueForMath(const QVariantMap &definition) const
{
    // An empty definition answers 0 without entering the recursion.
    if (definition.isEmpty())
        return QVariant(0);
    bool tooDeep = false;
    return QVariant(mathValue(definition, 0, &tooDeep));
}

float QJTemplateValueFormatter::floatForMath(const QVariantMap &definition) const
{
    // The math result goes through a QVariant and back to a float; an empty definition gives 0.0.
    return valueForMath(definition).toFloat();
}
