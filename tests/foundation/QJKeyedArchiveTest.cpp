/*
 * Checks that keyed archives written by QJKeyedArchiver read back through QJKeyedUnarchiver with
 * the same values and, written again, give the same bytes. Each test builds values, archives them,
 * reads them back and compares, sometimes passing the bytes through libplist as a second reader or
 * writer. Registered classes share a QJArchiveClassRegistry between archiver and unarchiver so
 * shapes can be written and rebuilt. The last test checks UIDs and negative integers in both
 * directions between libplist and QJBinaryPlistReader or QJBinaryPlistWriter.
 */
#include "QJPlainValues.h"
#include "support/QJArchiveFixture.h"
#include "support/QJPlistKeys.h"
#include "support/QJSameValue.h"

#include "foundation/QJBinaryPlistReader.h"
#include "foundation/QJLog.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <limits>

namespace {

// Archives one value under the root key through the static helper, the same call the rewrite
// checks use.
QByteArray archive(const QVariant &value)
{
    return QJKeyedArchiver::archivedDataWithRootObject(value);
}

// Parses ISO text with milliseconds; the trailing "Z" in every input makes the result a UTC time.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// One round-trip case: the value to write and, when reading gives back something else, the value
// to expect in its place.
struct RoundTrip
{
    const char *name;
    QVariant value;
    // What reading gives back, when it differs from the value written.
    QVariant expected = QVariant();
    // When false, the read value is compared with expected rather than value; an invalid expected
    // means nothing should come back.
    bool sameAsWritten = true;
};

} // namespace

TEST(QJKeyedArchive, valuesRoundTripAndRewriteToTheSameBytes)
{
    const QByteArray large(300000, 'x');
    // Holds a NUL, an unpaired high surrogate and a trailing unpaired low surrogate, so text must
    // pass as UTF-16 units and not as C strings.
    const QString unpairedAndNul = QStringLiteral("a") + QChar(0) + QChar(0xD800) + QStringLiteral("z") + QChar(0xDC00);
    const QVariantMap nested{{QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariantList{3.5, true}}},
                             {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), QByteArray("v")}}},
                             {QStringLiteral("none"), QVariant::fromValue(nullptr)}};
    // Cases with sameAsWritten false change on reading: a null string reads as absent, int32
    // values come back as qint64, and a QStringList comes back as a QVariantList.
    const std::vector<RoundTrip> cases = {
        {"null string is absent", QString(), QVariant(), false},
        {"empty string stays empty", QString(QLatin1String(""))},
        {"non-BMP text", QStringLiteral("clef \U0001D11E and \U0001F600")},
        {"text libplist 2.2 would cut or drop", unpairedAndNul},
        {"int32 max", std::numeric_limits<qint32>::max(), qint64(std::numeric_limits<qint32>::max()), false},
        {"int32 min", std::numeric_limits<qint32>::min(), qint64(std::numeric_limits<qint32>::min()), false},
        {"int64 max", std::numeric_limits<qint64>::max()},
        {"int64 min", std::numeric_limits<qint64>::min()},
        {"negative", qint64(-1)},
        {"boolean true", true},
        {"the number 1", qint64(1)},
        {"negative zero", -0.0},
        {"real", 0.1},
        {"empty data", QByteArray("")},
        {"large data", large},
        {"date before 2001", utc("1969-07-20T20:17:40.000Z")},
        {"date with a fraction", utc("2024-02-29T12:34:56.789Z")},
        {"file URL", QUrl(QStringLiteral("file:///tmp/my%20image.png"))},
        {"relative URL", QUrl(QStringLiteral("images/photo 1.png"))},
        {"web URL", QUrl(QStringLiteral("https://example.com/a/b?c=d#e"))},
        {"null object", QVariant::fromValue(nullptr)},
        {"nesting", nested},
        {"string list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
         QVariantList{QStringLiteral("a"), QStringLiteral("b")}, false},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        // For example "int32 max" writes a qint32 and expects qint64(2147483647), since it sets
        // sameAsWritten to false.
        const QVariant expected = c.sameAsWritten ? c.value : c.expected;
        const QByteArray bytes = archive(c.value);
        QJKeyedUnarchiver unarchiver(bytes);
        // Reads the root key with only the kinds plainValues() accepts.
        const QVariant decoded = unarchiver.decodeObject("root", plainValues());
        EXPECT_FALSE(unarchiver.isLossy());
        // An invalid expectation needs the decoded value to be invalid too; sameValue is used only
        // when there is a value to compare.
        if (!expected.isValid())
            EXPECT_FALSE(decoded.isValid());
        else
            EXPECT_TRUE(sameValue(decoded, expected)) << decoded.typeName() << " " << qPrintable(decoded.toString());
        // Archiving the decoded value must give byte-identical output, which holds even for cases
        // whose read value differs from the written one.
        EXPECT_EQ(archive(decoded), bytes);
    }
}

TEST(QJKeyedArchive, namedRootsAndObjectKeysComeOutInEncodeOrderWithNumbersByReference)
{
    QJKeyedArchiver archiver;
    // Keys go in out of the usual order, with "root" second, to show "$top" keeps encode order
    // rather than sorting.
    archiver.encodeObject(QVariantMap{{QStringLiteral("width"), 800}}, "settings");
    archiver.encodeObject(7, "root");
    archiver.encodeObject(QVariant(true), "properties");
    // Written as an integer directly in "$top", unlike the values passed to encodeObject.
    archiver.encodeInt32(5, "inline");
    const QByteArray bytes = archiver.finishEncoding();

    // Read back with libplist, an independent reader of the format.
    plist_t plist = nullptr;
    // The result is checked for null next, so a failed parse ends the test instead of crashing
    // later calls.
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &plist);
    ASSERT_NE(plist, nullptr);
    char *archiverName = nullptr;
    plist_get_string_val(plist_dict_get_item(plist, "$archiver"), &archiverName);
    EXPECT_STREQ(archiverName, "NSKeyedArchiver");
    // libplist allocates returned strings, so each one is released with free.
    free(archiverName);
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(plist, "$version"), &version);
    EXPECT_EQ(version, 100000u);

    QStringList keys;
    std::vector<plist_t> values;
    // values[i] lines up with keys[i], so index 1 is "root" and index 2 is "properties" below.
    for (const auto &[key, value] : plistDictEntries(plist_dict_get_item(plist, "$top"))) {
        keys.append(key);
        values.push_back(value);
    }
    EXPECT_EQ(keys, QStringList({"settings", "root", "properties", "inline"}));
    plist_t objects = plist_dict_get_item(plist, "$objects");
    char *null = nullptr;
    // Element 0 of "$objects" is the "$null" placeholder.
    plist_get_string_val(plist_array_get_item(objects, 0), &null);
    EXPECT_STREQ(null, "$null");
    free(null);
    // The number and the flag are objects in "$objects", referenced by UID; the
    // inline integer is not.
    for (int i : {1, 2}) {
        ASSERT_EQ(plist_get_node_type(values[size_t(i)]), PLIST_UID);
        uint64_t uid = 0;
        plist_get_uid_val(values[size_t(i)], &uid);
        const plist_type expected = i == 1 ? PLIST_UINT : PLIST_BOOLEAN;
        EXPECT_EQ(plist_get_node_type(plist_array_get_item(objects, uint32_t(uid))), expected);
    }
    // The encodeInt32 value is the integer itself, not a UID.
    EXPECT_EQ(plist_get_node_type(values[3]), PLIST_UINT);
    plist_free(plist);
}

TEST(QJKeyedArchive, sharedObjectIsWrittenOnceAndReadBackAsOne)
{
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    auto shared = std::make_shared<QJTestShape>();
    shared->name = QStringLiteral("shared");
    auto parent = std::make_shared<QJTestShape>();
    parent->name = QStringLiteral("parent");
    parent->sides = 4;
    // The same child appears twice, and again under its own top key, to test that one object is
    // written once and referenced.
    parent->children = {shared, shared};

    QJKeyedArchiver archiver(registry);
    archiver.encodeObject(parent, "root");
    archiver.encodeObject(shared, "again");
    const QByteArray bytes = archiver.finishEncoding();
    // The class name appears once in the bytes even though three shapes are encoded.
    EXPECT_EQ(bytes.count("QJTestShape"), 1);

    QJKeyedUnarchiver unarchiver(bytes, QJArchiveLimits::documentDefaults(), registry);
    const auto decoded = unarchiver.decodeObjectOfClass<QJTestShape>("root", QJTestShape::accepted());
    const auto again = unarchiver.decodeObjectOfClass<QJTestShape>("again", QJTestShape::accepted());
    ASSERT_TRUE(decoded && again);
    EXPECT_EQ(decoded->sides, 4);
    ASSERT_EQ(decoded->children.size(), 2u);
    // Identity survives decoding: both children and the "again" key give the same pointer.
    EXPECT_EQ(decoded->children[0], decoded->children[1]);
    EXPECT_EQ(decoded->children[0], again);
    EXPECT_EQ(again->name, QStringLiteral("shared"));

    // Re-encoding the decoded graph must give the same bytes, so sharing survives a full round
    // trip.
    QJKeyedArchiver rewrite(registry);
    rewrite.encodeObject(decoded, "root");
    rewrite.encodeObject(again, "again");
    EXPECT_EQ(rewrite.finishEncoding(), bytes);
}

// libplist 2.2 is the project's property-list library elsewhere; archives must
// pass between it and the coder's own reader and writer in both directions.
TEST(QJKeyedArchive, uidsAndNegativeIntegersPassBetweenLibplistAndTheCoder)
{
    // UIDs at the edges of the one-, two- and four-byte unsigned ranges, plus 0 and the largest
    // 32-bit value.
    for (const quint64 uid : {0ull, 1ull, 255ull, 256ull, 65535ull, 65536ull, 16777216ull, 4294967295ull}) {
        SCOPED_TRACE(uid);
        plist_t array = plist_new_array();
        plist_array_append_item(array, plist_new_uid(uid));
        // libplist has only an unsigned integer constructor, so -5 is handed over as its 64-bit
        // two's-complement pattern.
        plist_array_append_item(array, plist_new_uint(uint64_t(qint64(-5))));
        char *bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(array, &bin, &length);
        plist_free(array);
        QJBinaryPlistReader reader;
        // Opens with empty options; the second argument is left default here.
        ASSERT_TRUE(reader.open(QByteArray(bin, length), {}));
        free(bin);
        const quint32 root = reader.rootIndex();
        EXPECT_EQ(reader.uidValue(reader.arrayElement(root, 0)), uid);
        EXPECT_EQ(reader.intValue(reader.arrayElement(root, 1)), -5);

        QJBinaryPlistWriter writer;
        // The coder's own writer builds the same two-element array for libplist to parse.
        const QByteArray ours = writer.finish(writer.addArray({writer.addUid(uid), writer.addInt(-5)}));
        plist_t parsed = nullptr;
        plist_from_bin(ours.constData(), uint32_t(ours.size()), &parsed);
        ASSERT_NE(parsed, nullptr);
        uint64_t readUid = 0, readInt = 0;
        plist_get_uid_val(plist_array_get_item(parsed, 0), &readUid);
        plist_get_uint_val(plist_array_get_item(parsed, 1), &readInt);
        EXPECT_EQ(readUid, uid);
        // libplist returns the bits as unsigned, so the cast back to qint64 must give -5.
        EXPECT_EQ(qint64(readInt), -5);
        plist_free(parsed);
    }
}
