/*
 * Tests QJColorCoding through the keyed archiver and unarchiver, with a fresh registry per test.
 * One test round-trips QColors through archive and checks the bytes stay the same. Others build
 * archives by hand with QJArchiveFixture and check that every colour space with an RGB equivalent
 * decodes to the expected colour, how component texts are split, and that pattern and garbage
 * colours are dropped, or kept opaque when asked.
 */
#include "support/QJArchiveFixture.h"

#include "foundation/QJLog.h"
#include "foundation/QJOpaqueArchivedObject.h"
#include "host/QJColorCoding.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using F = QJArchiveFixture;
// The class chain given to every hand-built colour object.
const QStringList colorChain{"NSColor", "NSObject"};

class QJColorCodingTest : public testing::Test
{
protected:
    // Registered before any archiving in the test body, so every archiver and unarchiver sees the
    // colour coding.
    QJColorCodingTest() { QJColorCoding::registerCoding(registry); }

    // Writes the value as the archive's root object.
    QByteArray archive(const QVariant &value)
    {
        QJKeyedArchiver archiver(registry);
        archiver.encodeObject(value, "root");
        return archiver.finishEncoding();
    }

    QJArchiveClassRegistry registry;
};

} // namespace

TEST_F(QJColorCodingTest, coloursRoundTripAsCalibratedRgb)
{
    // Covers opaque, fractional, half-alpha and fully transparent colours.
    for (const QColor &color : {QColor(255, 128, 0), QColor::fromRgbF(0.5f, 0.5f, 0.5f), QColor(10, 20, 30, 128),
                                QColor(Qt::transparent)}) {
        SCOPED_TRACE(qPrintable(color.name(QColor::HexArgb)));
        const QByteArray bytes = archive(color);
        QJKeyedUnarchiver unarchiver(bytes, {}, registry);
        const QVariant decoded = unarchiver.decodeObject("root", {"NSColor"});
        EXPECT_EQ(decoded.value<QColor>(), color);
        // Rewriting what was read must give the same bytes again.
        EXPECT_EQ(archive(decoded), bytes);
        EXPECT_FALSE(unarchiver.isLossy());
    }
    // Opaque red is written as the component text "1 0 0" followed by one NUL, six bytes in all.
    EXPECT_TRUE(archive(QColor(255, 0, 0)).contains(QByteArray("1 0 0\0", 6)));
}

TEST_F(QJColorCodingTest, readsEveryFormWithAnRgbEquivalent)
{
    struct Form
    {
        const char *name;
        std::function<quint64(F &)> build;
        QColor expected;
    };
    // Builds a colour object with an integer colour space and one data entry under the given key.
    const auto color = [](F &f, int space, const char *key, const QByteArray &text) {
        return f.objectEntry(colorChain, {{"NSColorSpace", f.w.addInt(space)}, {key, f.w.addData(text)}});
    };
    const std::vector<Form> forms = {
        {"rgb, three components, no NUL", [&](F &f) { return color(f, 1, "NSRGB", "0 0.5 1"); }, QColor::fromRgbF(0, 0.5f, 1)},
        {"device rgb, four components, NUL", [&](F &f) { return color(f, 2, "NSRGB", QByteArray("1 0 0 0.5\0", 10)); },
         QColor::fromRgbF(1, 0, 0, 0.5f)},
        {"components", [&](F &f) { return color(f, 1, "NSComponents", "0.2 0.4 0.6 1"); }, QColor::fromRgbF(0.2f, 0.4f, 0.6f)},
        {"calibrated white", [&](F &f) { return color(f, 3, "NSWhite", QByteArray("0.25\0", 5)); },
         QColor::fromRgbF(0.25f, 0.25f, 0.25f)},
        {"device white with alpha", [&](F &f) { return color(f, 4, "NSWhite", "1 0.5"); }, QColor::fromRgbF(1, 1, 1, 0.5f)},
        {"catalog colour",
         [&](F &f) {
             // Colour space 6 names a catalog colour; the expected result is the nested RGB colour
             // it carries.
             const quint64 nested = color(f, 1, "NSRGB", "0 0 1");
             return f.objectEntry(colorChain, {{"NSColorSpace", f.w.addInt(6)},
                                               {"NSCatalogName", f.uid(f.stringEntry("System"))},
                                               {"NSColorName", f.uid(f.stringEntry("controlColor"))},
                                               {"NSColor", f.uid(nested)}});
         },
         QColor::fromRgbF(0, 0, 1)},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        F f;
        f.setRoot(form.build(f));
        QJKeyedUnarchiver unarchiver(f.bytes(), {}, registry);
        EXPECT_EQ(unarchiver.decodeObject("root", {"NSColor"}).value<QColor>(), form.expected);
        EXPECT_FALSE(unarchiver.isLossy());
    }
}

// Components are read in place: any white space parts them, only trailing NULs
// are dropped, and a text of nothing but white space or NULs is unreadable.
TEST_F(QJColorCodingTest, componentsArePartedByAnyWhiteSpace)
{
    struct Text
    {
        QByteArray text;
        QColor expected; // invalid: unreadable
    };
    // Components outside 0 to 1 are clamped, as "2 -1 0.5" gives (1, 0, 0.5). A NUL before the
    // last component, a non-numeric component, or too few components make the text unreadable.
    const std::vector<Text> texts = {
        {QByteArray("\t 0  0.5\n1 \r"), QColor::fromRgbF(0, 0.5f, 1)},
        {QByteArray("0 0.5 1\0\0", 9), QColor::fromRgbF(0, 0.5f, 1)},
        {QByteArray("2 -1 0.5"), QColor::fromRgbF(1, 0, 0.5f)},
        {QByteArray("0 0\0 1", 7), QColor()},
        {QByteArray("\0", 1), QColor()},
        {QByteArray(" \t "), QColor()},
        {QByteArray("0 0.5 1 nan"), QColor()},
        {QByteArray("0 0.5"), QColor()},
    };
    for (const Text &entry : texts) {
        // Percent encoding keeps the NULs and white space visible in the trace.
        SCOPED_TRACE(entry.text.toPercentEncoding().constData());
        F f;
        f.setRoot(f.objectEntry(colorChain, {{"NSColorSpace", f.w.addInt(1)}, {"NSRGB", f.w.addData(entry.text)}}));
        QJLogCapture log;
        QJKeyedUnarchiver unarchiver(f.bytes(), {}, registry);
        const QVariant decoded = unarchiver.decodeObject("root", {"NSColor"});
        EXPECT_EQ(decoded.isValid(), entry.expected.isValid());
        if (entry.expected.isValid()) {
            EXPECT_EQ(decoded.value<QColor>(), entry.expected);
        }
        // An unreadable text makes the whole read lossy, and a readable one leaves it whole.
        EXPECT_EQ(unarchiver.isLossy(), !entry.expected.isValid());
    }
}

TEST_F(QJColorCodingTest, patternStaysOpaqueAndGarbageIsAbsent)
{
    F f;
    // Colour space 10 with an image has no RGB equivalent.
    const quint64 pattern = f.objectEntry(colorChain, {{"NSColorSpace", f.w.addInt(10)},
                                                       {"NSImage", f.uid(f.objectEntry({"NSImage", "NSObject"}, {}))}});
    const quint64 garbage = f.objectEntry(colorChain, {{"NSColorSpace", f.w.addInt(1)}, {"NSRGB", f.w.addData("red")}});
    f.setTop("pattern", f.uid(pattern));
    f.setTop("garbage", f.uid(garbage));
    const QByteArray bytes = f.bytes();

    QJLogCapture log;
    QJKeyedUnarchiver strict(bytes, {}, registry);
    EXPECT_FALSE(strict.decodeObject("pattern", {"NSColor"}).isValid());
    EXPECT_FALSE(strict.decodeObject("garbage", {"NSColor"}).isValid());
    // Both refusals are counted.
    EXPECT_EQ(strict.droppedCount(), 2);
    EXPECT_TRUE(log.contains("colour"));

    // A second unarchiver, reading the same bytes, keeps the pattern as an opaque object whose
    // entries stay readable.
    QJKeyedUnarchiver keeping(bytes, {}, registry);
    const auto kept = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(
        keeping.decodeObject("pattern", QJAcceptedClasses{"NSColor"}.allowOpaque()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value("NSColorSpace"), QVariant(qint64(10)));
}
