/*
 * Tests the coding of styled text as NSAttributedString archives: the base-128 attribute-info
 * table, reading fixture files into runs, round trips through the archiver, and fallbacks when the
 * run table or the string is damaged. Every test goes through the shared registry with the encode
 * and decode helpers, so each test reads and writes archives in the same way.
 */
#include "support/QJArchiveFixture.h"

#include "foundation/QJOpaqueArchivedObject.h"
#include "foundation/QJStyledText.h"
#include "host/QJColorCoding.h"
#include "host/QJStyledTextCoding.h"
#include "host/RWLinkCoding.h"

#include <QColor>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QJArchiveClassRegistry &registry()
{
    // The registry is built once, on first call, inside a lambda-initialised static, so every test
    // shares one registry with the colour, link and styled-text coders.
    static QJArchiveClassRegistry *shared = [] {
        static QJArchiveClassRegistry instance;
        QJColorCoding::registerCoding(instance);
        RWLinkCoding::registerCoding(instance);
        QJStyledTextCoding::registerCoding(instance);
        return &instance;
    }();
    return *shared;
}

QByteArray fixture(const char *name)
{
    // The path is rooted at CAIRNS_SOURCE_DIR. A failed open is only a non-fatal expectation,
    // after which readAll returns empty bytes.
    QFile file(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/tests/fixtures/styled-text/")
               + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QVariant decode(const QByteArray &data, bool *lossy = nullptr)
{
    // Only NSAttributedString is accepted at the root, with the document default limits. The lossy
    // flag is reported only when the caller passes somewhere to store it.
    QJKeyedUnarchiver reader(data, QJArchiveLimits::documentDefaults(), registry());
    const QVariant value = reader.decodeObject("root", {QStringLiteral("NSAttributedString")});
    if (lossy)
        *lossy = reader.isLossy();
    return value;
}

QByteArray encode(const QVariant &value)
{
    QJKeyedArchiver archiver(registry());
    archiver.encodeObject(value, "root");
    return archiver.finishEncoding();
}

// Used with ASSERT_TRUE or EXPECT_TRUE to check that an attribute came back as a kept archived
// object.
std::shared_ptr<QJOpaqueArchivedObject> opaque(const QVariant &value)
{
    return QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(value);
}

} // namespace

TEST(QJStyledTextCoding, attributeInfoIntegersAreBase128LowGroupFirst)
{
    // Each integer is split into 7-bit groups, low group first, with 0x80 on every byte but the
    // last. 130 becomes 82 01, 0 becomes 00, 170 becomes aa 01, 1 becomes 01, and 300 (2 × 128 +
    // 44) becomes ac 02.
    const std::vector<std::pair<quint64, quint64>> pairs{{130, 0}, {170, 1}, {1, 300}};
    const QByteArray bytes = QJStyledTextCoding::encodeAttributeInfo(pairs);
    EXPECT_EQ(bytes.toHex(), QByteArray("820100aa010101ac02"));
    EXPECT_EQ(QJStyledTextCoding::decodeAttributeInfo(bytes), pairs);
    // 130 is read, but the pair's second integer is missing.
    EXPECT_FALSE(QJStyledTextCoding::decodeAttributeInfo(QByteArray::fromHex("8201")));
    // Nine continuation bytes plus 7f make ten 7-bit groups, or 70 bits, which is more than a
    // 64-bit value holds.
    EXPECT_FALSE(QJStyledTextCoding::decodeAttributeInfo(QByteArray::fromHex("ffffffffffffffffff7f00")));
    // Forty continuation bytes make an integer 41 bytes long, which is refused even though every
    // bit in it is zero.
    EXPECT_FALSE(QJStyledTextCoding::decodeAttributeInfo(QByteArray(40, char(0x80)) + '\0' + '\0'));
}

TEST(QJStyledTextCoding, fixturesReadToTheirRunsAndRoundTrip)
{
    const QVariant single = decode(fixture("single-run.bplist"));
    ASSERT_EQ(single.metaType(), QMetaType::fromType<QJStyledText>());
    const QJStyledText bold = single.value<QJStyledText>();
    EXPECT_EQ(bold.string(), QStringLiteral("Bold words"));
    ASSERT_EQ(bold.runs().size(), 1u);
    const auto font = opaque(bold.runs()[0].attributes.value(QJStyledText::fontAttribute));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->classChain().value(0), QStringLiteral("NSFont"));

    const QJStyledText longRuns = decode(fixture("long-runs.bplist")).value<QJStyledText>();
    ASSERT_EQ(longRuns.runs().size(), 2u);
    // A run is its length in characters followed by its attributes. The two runs cover 130 and 170
    // characters.
    EXPECT_EQ(longRuns.runs()[0], (QJStyledText::Run{130, {}}));
    EXPECT_EQ(longRuns.runs()[1], (QJStyledText::Run{170, {{QJStyledText::underlineAttribute, qint64(1)}}}));

    bool lossy = true;
    const QJStyledText mixed = decode(fixture("attributes.bplist"), &lossy).value<QJStyledText>();
    EXPECT_FALSE(lossy);
    // "Red link " is nine characters, so the U+FFFC attachment sits at index 9 and the space after
    // it at index 10.
    EXPECT_EQ(mixed.string(), QStringLiteral("Red link \uFFFC odd"));
    ASSERT_EQ(mixed.runs().size(), 5u);
    EXPECT_EQ(mixed.attributesAt(0).value(QJStyledText::foregroundColorAttribute).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(mixed.attributesAt(4).value(QJStyledText::linkAttribute).toUrl(),
              QUrl(QStringLiteral("https://example.com/?a=1&b=2")));
    EXPECT_TRUE(opaque(mixed.attributesAt(9).value(QJStyledText::attachmentAttribute)));
    const auto sparkle = opaque(mixed.attributesAt(10).value(QStringLiteral("XYSparkle")));
    ASSERT_TRUE(sparkle);

    // A kept object cannot be compared directly, so each text is written, read back and written
    // again, and the two writes must match byte for byte.
    for (const QJStyledText &text : {bold, longRuns, mixed}) {
        const QByteArray written = encode(QVariant::fromValue(text));
        const QJStyledText back = decode(written).value<QJStyledText>();
        // Kept objects are new objects after a read, so compare their written form.
        EXPECT_EQ(back.string(), text.string());
        EXPECT_EQ(back.runs().size(), text.runs().size());
        EXPECT_EQ(encode(QVariant::fromValue(back)), written) << text.string().toStdString();
    }
    // A second read of the mixed text keeps the unknown attribute object intact: its class chain,
    // its "level" value and its key count all survive.
    const QJStyledText again = decode(encode(QVariant::fromValue(mixed))).value<QJStyledText>();
    const auto keptSparkle = opaque(again.attributesAt(10).value(QStringLiteral("XYSparkle")));
    ASSERT_TRUE(keptSparkle);
    EXPECT_EQ(keptSparkle->classChain(), sparkle->classChain());
    EXPECT_EQ(keptSparkle->value(QStringLiteral("level")), sparkle->value(QStringLiteral("level")));
    EXPECT_EQ(keptSparkle->keys().size(), sparkle->keys().size());
    // longRuns holds no kept objects, so the decoded value can be compared directly.
    EXPECT_EQ(decode(encode(QVariant::fromValue(longRuns))), QVariant::fromValue(longRuns));
}

TEST(QJStyledTextCoding, damagedRunTablesKeepTheCharacters)
{
    struct Case
    {
        const char *name;
        QByteArray info;
        std::vector<QJStyledText::Run> expected;
    };
    const QVariantMap underlined{{QJStyledText::underlineAttribute, qint64(1)}};
    // The text is "hello", five characters. Attribute list index 0 is the empty dictionary and
    // index 1 is the underline dictionary. A run that overruns the text or points past the list
    // keeps the runs before it, and the remaining three characters go plain. An integer the
    // decoder refuses drops the whole table, leaving one plain run of five.
    const Case cases[] = {
        {"overruns the text", QByteArray::fromHex("02010a00"), {{2, underlined}, {3, {}}}},
        {"bad index", QByteArray::fromHex("02010107"), {{2, underlined}, {3, {}}}},
        {"over-long integer", QByteArray::fromHex("ffffffffffffffffffff0100"), {{5, {}}}},
        {"cut mid-integer", QByteArray::fromHex("0201ff"), {{5, {}}}},
    };
    for (const Case &c : cases) {
        QJArchiveFixture fixtureArchive;
        // This is attribute list entry 0, a dictionary with no keys.
        const quint64 plain = fixtureArchive.objectEntry(
            {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")},
            {{QStringLiteral("NS.keys"), fixtureArchive.uids({})}, {QStringLiteral("NS.objects"), fixtureArchive.uids({})}});
        const quint64 key = fixtureArchive.stringEntry(QJStyledText::underlineAttribute);
        const quint64 one = fixtureArchive.entry(fixtureArchive.w.addInt(1));
        const quint64 under = fixtureArchive.objectEntry(
            {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")},
            {{QStringLiteral("NS.keys"), fixtureArchive.uids({key})}, {QStringLiteral("NS.objects"), fixtureArchive.uids({one})}});
        const quint64 text = fixtureArchive.stringEntry(QStringLiteral("hello"));
        const quint64 list = fixtureArchive.objectEntry({QStringLiteral("NSArray"), QStringLiteral("NSObject")},
                                                        {{QStringLiteral("NS.objects"), fixtureArchive.uids({plain, under})}});
        // The case's raw bytes are stored as the NSAttributeInfo data.
        const quint64 info = fixtureArchive.entry(fixtureArchive.w.addData(c.info));
        fixtureArchive.setRoot(fixtureArchive.objectEntry(
            {QStringLiteral("NSAttributedString"), QStringLiteral("NSObject")},
            {{QStringLiteral("NSString"), fixtureArchive.uid(text)},
             {QStringLiteral("NSAttributes"), fixtureArchive.uid(list)},
             {QStringLiteral("NSAttributeInfo"), fixtureArchive.uid(info)}}));
        bool lossy = false;
        const QVariant value = decode(fixtureArchive.bytes(), &lossy);
        ASSERT_EQ(value.metaType(), QMetaType::fromType<QJStyledText>()) << c.name;
        EXPECT_EQ(value.value<QJStyledText>(), QJStyledText::fromRuns(QStringLiteral("hello"), c.expected)) << c.name;
        // Each damaged table still decodes, but the read is marked lossy.
        EXPECT_TRUE(lossy) << c.name;
    }
}

TEST(QJStyledTextCoding, noReadableCharactersIsAbsent)
{
    QJArchiveFixture archive;
    // NSString holds an integer, so the archive has no characters to read.
    const quint64 number = archive.entry(archive.w.addInt(7));
    archive.setRoot(archive.objectEntry({QStringLiteral("NSAttributedString"), QStringLiteral("NSObject")},
                                        {{QStringLiteral("NSString"), archive.uid(number)}}));
    bool lossy = false;
    EXPECT_FALSE(decode(archive.bytes(), &lossy).isValid());
    EXPECT_TRUE(lossy);
}
