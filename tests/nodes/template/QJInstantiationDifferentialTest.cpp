/*
 * Feeds templates from a seeded generator through the differential comparison and fails for each
 * one where the scanners and the reference disagree. The generator builds random nestings of
 * repeats, placeholders and plain fragments. Each template is compared against two fresh starting
 * contexts, so values written for one template never reach the next.
 */
#include "QJInstantiationDifferential.h"

#include "support/QJEnvironmentNumber.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Templates from the instantiation grammar: repeats with literal, property,
// token and expression counts, nested, with "repeatIndex" in any case;
// placeholders of every kind with default texts and named arguments; and near
// misses of both.
class QJInstantiationGenerator
{
public:
    // A fixed seed always gives the same sequence of templates, so a reported template can be
    // reproduced by rerunning with the same seed.
    explicit QJInstantiationGenerator(uint32_t seed) : m_random(seed) {}

    QString text(int depth)
    {
        QString result;
        // The top level gets 1 to 7 pieces and each nested level 1 to 3, which keeps the size of
        // repeat bodies down.
        const int pieces = 1 + pick(depth == 0 ? 7 : 3);
        for (int i = 0; i < pieces; ++i)
            result += piece(depth);
        return result;
    }

private:
    // Returns a number from 0 to count - 1; count must be positive.
    int pick(int count) { return int(m_random() % uint32_t(count)); }

    template<size_t N>
    QString any(const char16_t *const (&choices)[N])
    {
        return QString::fromUtf16(choices[pick(int(N))]);
    }

    QString space()
    {
        // The empty strings appear twice, so half-empty separators come up more often. The rest
        // are whitespace characters other than a single space: tabs, newlines, a no-break space
        // and Unicode line breaks.
        static const char16_t *const choices[] = {u"", u"", u" ", u"  ", u"\t", u"\n", u"\u00a0", u"\u2028", u"\v", u"\u0085"};
        return any(choices);
    }

    QString count()
    {
        // Literal, negative, fractional, boolean and text counts, custom names with and without
        // definitions, tokens, expressions, and fragments that break the surrounding repeat.
        static const char16_t *const choices[] = {
            u"3", u"2 ", u"0", u"-1", u"count", u"Count", u"zero", u"neg", u"half", u"flag", u"text", u"missing",
            u"%id=two%", u"%id=count%", u"%( 1 + 1 )%", u"%(2*2)%", u"12", u"x]", u"%[repeat 2",
            u"", u"%id=nothing%"};
        return any(choices);
    }

    QString repeat(int depth)
    {
        static const char16_t *const words[] = {u"repeat", u"repeat", u"REPEAT", u"repeatx"};
        static const char16_t *const ends[] = {u"endrepeat", u"endrepeat", u"ENDREPEAT", u"end repeat"};
        // Seven times in eight the keyword is followed by one plain space. One opening in ten ends
        // with "]" alone, so the repeat does not close properly.
        QString result = u"%["_s + space() + any(words) + (pick(8) ? u" "_s : space()) + count() + space()
                         + (pick(10) ? u"]%"_s : u"]"_s) + text(depth + 1);
        // One repeat in ten gets no closing tag, so its body runs on into whatever follows.
        if (pick(10) != 0)
            result += u"%["_s + space() + any(ends) + space() + u"]%"_s;
        return result;
    }

    QString placeholder()
    {
        static const char16_t *const kinds[] = {u"html", u"image", u"text", u"slice", u"cloud", u"cloudImage",
                                                u"Text", u"cairn"};
        static const char16_t *const arguments[] = {
            u"", u"", u"=\"Hello\"", u"=\"\"", u" -width=50", u"-encode=\"php\"", u" -a=1 -b=\"x\"",
            u" -a=1 -a=\"2\"", u"  -imageScale=50 -imageQuality=90", u" -x=", u" -=3", u"=\"a -b=1\" -c=2",
            u" -n%text%=4", u"=\"unclosed", u" -a=\"%text%\"", u"-"};
        // One placeholder in twelve has no closing "%".
        return u"%"_s + any(kinds) + any(arguments) + (pick(12) ? u"%"_s : u""_s);
    }

    QString piece(int depth)
    {
        static const char16_t *const plain[] = {
            u"a", u" ", u"<li>", u"%id=repeatIndex%", u"%ID=REPEATINDEX%", u"%id=RepeatIndex%", u"%", u"]",
            u"]%", u"%[", u"%[repeat]%", u"%[endrepeat]%", u"%[repeat 2]%", u"\"", u"=", u"-", u"%id=count%",
            u"%0%", u"\U0001F600"};
        // Below depth 3, half the picks are repeats. At depth 3 only values 0 to 2 can come up, so
        // no more repeats nest and the recursion through text() stops.
        const int limit = depth < 3 ? 6 : 3;
        switch (pick(limit)) {
        case 0:
        case 1: return any(plain);
        case 2: return placeholder();
        default: return repeat(depth);
        }
    }

    std::mt19937 m_random;
};

} // namespace

// QJ_INSTANTIATION_DIFF_COUNT raises the number of templates,
// QJ_INSTANTIATION_DIFF_SEED changes them.
TEST(QJInstantiationDifferential, ScannersEqualThePlainReading)
{
    // Both settings fall back to fixed defaults, so an unconfigured run always checks the same
    // 1500 templates.
    const int count = environmentNumber("QJ_INSTANTIATION_DIFF_COUNT", 1500);
    const uint32_t seed = uint32_t(environmentNumber("QJ_INSTANTIATION_DIFF_SEED", 20261214));
    QJInstantiationGenerator generator(seed);
    int skipped = 0;
    int differences = 0;
    // Stopping after five differences keeps a broken scanner from flooding the output.
    for (int i = 0; i < count && differences < 5; ++i) {
        const QString input = generator.text(0);
        const QJInstantiationComparison comparison =
            QJInstantiationDifferential::compare(input, QJInstantiationDifferential::startingContext(),
                                                 QJInstantiationDifferential::startingContext());
        if (comparison.skipped)
            ++skipped;
        if (!comparison.difference.isEmpty()) {
            ++differences;
            ADD_FAILURE() << "template " << i << " \"" << input.toStdString() << "\"\n"
                          << comparison.difference.toStdString();
        }
    }
    // At most one template in a hundred may be skipped; with the default count of 1500 that is 15.
    EXPECT_LE(skipped, count / 100) << "the reference passed its time limit on " << skipped << " templates";
}
