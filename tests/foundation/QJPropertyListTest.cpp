/*
 * Tests the property list reader and writer. Values round-trip through XML and binary with their
 * kinds intact, compared by sameKindAndValue rather than QVariant's looser equality. Hand-built
 * XML and binary inputs check exact decoding. Malformed or hostile bytes, very deep or
 * exponentially shared nesting, and every truncation must give an invalid value together with an
 * error. Values with no property list form are refused. File reading and writing report the path,
 * a read with no error pointer logs one line, and a write the system refuses leaves the old file
 * as it was.
 */
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <limits>

#include <sys/resource.h>

namespace {

using Format = QJPropertyList::Format;

// Equal values of equal kinds all the way down: QVariant's own == calls true
// and 1 equal, which is exactly the confusion these tests guard against.
::testing::AssertionResult sameKindAndValue(const QVariant &expected, const QVariant &actual)
{
    // Compare kinds first: otherwise an int64 1 read back as true would pass the value test below.
    if (expected.typeId() != actual.typeId())
        return ::testing::AssertionFailure()
            << "kind " << expected.typeName() << " expected, " << (actual.isValid() ? actual.typeName() : "invalid")
            << " found";
    if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = expected.toList();
        const QVariantList b = actual.toList();
        if (a.size() != b.size())
            return ::testing::AssertionFailure() << "array of " << a.size() << " expected, " << b.size() << " found";
        for (qsizetype i = 0; i < a.size(); ++i)
            if (auto r = sameKindAndValue(a[i], b[i]); !r)
                return r << " at index " << i;
        return ::testing::AssertionSuccess();
    }
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = expected.toMap();
        const QVariantMap b = actual.toMap();
        // QVariantMap keys are sorted, so equal key lists mean the same key set, and b.value()
        // below never falls back to an invalid value.
        if (a.keys() != b.keys())
            return ::testing::AssertionFailure() << "keys differ";
        for (auto it = a.cbegin(); it != a.cend(); ++it)
            if (auto r = sameKindAndValue(it.value(), b.value(it.key())); !r)
                return r << " under " << it.key().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Only leaf values reach here, where the kinds are already known to match.
    if (expected != actual)
        return ::testing::AssertionFailure() << "value " << expected.toString().toStdString() << " expected, "
                                             << actual.toString().toStdString() << " found";
    return ::testing::AssertionSuccess();
}

// Building the date in UTC keeps the expected value independent of the local time zone of the
// machine running the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

struct RoundTripCase
{
    const char *name;
    QVariant value;
    bool binaryOnly; // XML keeps dates to the second
};

// The cases probe the edges of each kind. The int32 edges 2147483648 and -2147483649 lie just
// outside 32 bits. The reals include infinities. The text needs XML escaping and a surrogate pair.
// Dates fall on both sides of the format's 2001-01-01 reference, and 2000-12-31 23:43:20.500 lies
// 999.5 seconds before it, a negative fractional offset.
std::vector<RoundTripCase> roundTripCases()
{
    const QVariantMap nested{
        {"list", QVariantList{qint64(1), true, QVariantList{}, QVariantMap{{"deep", QVariantList{"x"}}}}},
        {"empty", QVariantMap{}},
        {"name", QString("\u00e9t\u00e9 <&> \U0001F600")},
    };
    return {
        {"negative integer", qint64(-5), false},
        {"int64 extremes", QVariantList{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}, false},
        {"int32 edges", QVariantList{qint64(2147483648LL), qint64(-2147483649LL), qint64(0)}, false},
        {"booleans beside numbers", QVariantList{true, qint64(1), false, qint64(0), 1.0}, false},
        {"reals", QVariantList{0.1, -2.5e-300, 1e300, 0.0, qInf(), -qInf()}, false},
        {"empty and plain text", QVariantList{QString(""), QString("a b")}, false},
        {"data with NUL bytes", QByteArray("\x00\x01\xff", 3), false},
        {"empty data", QByteArray(""), false},
        {"nested containers", nested, false},
        {"date, whole seconds", utc(2024, 2, 29, 13, 45, 7), false},
        {"date before the reference", utc(1990, 6, 1, 0, 0, 1), false},
        {"date with milliseconds", utc(2024, 2, 29, 13, 45, 7, 250), true},
        {"date before the reference with milliseconds", utc(2000, 12, 31, 23, 43, 20, 500), true},
    };
}

TEST(QJPropertyList, ValuesSurviveBothFormatsWithTheirKinds)
{
    for (const RoundTripCase &c : roundTripCases()) {
        for (Format format : {Format::Xml, Format::Binary}) {
            if (c.binaryOnly && format == Format::Xml)
                continue;
            // The trace names the case and format, so a failure inside the nested loops can be
            // told apart.
            SCOPED_TRACE(std::string(c.name) + (format == Format::Xml ? " (XML)" : " (binary)"));
            QString error;
            const QByteArray bytes = QJPropertyList::write(c.value, format, &error);
            ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
            // Only binary output starts with the bplist00 magic; XML output must not.
            EXPECT_EQ(bytes.startsWith("bplist00"), format == Format::Binary);
            const QVariant back = QJPropertyList::read(bytes, &error);
            EXPECT_TRUE(sameKindAndValue(c.value, back)) << error.toStdString();
        }
    }
}

TEST(QJPropertyList, ReadsHandWrittenXML)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a comment holding <array> does not nest -->
<dict>
	<key>negative</key><integer>-42</integer>
	<key>flag</key><true/>
	<key>ratio</key><real>0.5</real>
	<key>blob</key><data>AAEC/w==</data>
	<key>when</key><date>2001-01-01T00:01:00Z</date>
	<key>escaped</key><string>a &amp; b &lt;c&gt;</string>
	<key>empty</key><array/>
</dict>
</plist>)";
    const QVariantMap expected{
        {"negative", qint64(-42)},   {"flag", true}, {"ratio", 0.5}, {"blob", QByteArray("\x00\x01\x02\xff", 4)},
        {"when", utc(2001, 1, 1, 0, 1, 0)}, {"escaped", QString("a & b <c>")}, {"empty", QVariantList{}},
    };
    QString error;
    EXPECT_TRUE(sameKindAndValue(expected, QJPropertyList::read(xml, &error))) << error.toStdString();
}

TEST(QJPropertyList, ReadsANegativeEightByteIntegerFromBinary)
{
    // One object: an 8-byte integer with every bit set, which the format defines as -1.
    QByteArray bytes("bplist00", 8);
    // The hex bytes below form the smallest whole binary list, one object and a trailer, so the
    // reader's handling of the sign of an 8-byte integer is tested alone.
    bytes += QByteArray::fromHex("13ffffffffffffffff"); // object 0 at offset 8
    bytes += QByteArray::fromHex("08");                 // offset table at 17
    bytes += QByteArray::fromHex("000000000000"         // trailer: unused
                                 "0101"                 // offset and reference sizes
                                 "0000000000000001"     // one object
                                 "0000000000000000"     // top object
                                 "0000000000000011");   // offset table offset
    QString error;
    EXPECT_TRUE(sameKindAndValue(qint64(-1), QJPropertyList::read(bytes, &error))) << error.toStdString();
}

QByteArray nestedArraysXml(int depth)
{
    // Opens depth arrays and closes them again, with no XML declaration, which the reader does not
    // require.
    return "<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth)
        + "</plist>";
}

// A binary list of `count` arrays, each holding the next one `width` times; the
// last is empty. References and offsets are four bytes wide.
QByteArray chainedArraysBinary(quint32 count, int width)
{
    // Writes the low bytes of value most significant first, as the binary format wants; higher
    // bytes are dropped.
    auto bigEndian = [](quint64 value, int bytes) {
        QByteArray out;
        for (int i = bytes - 1; i >= 0; --i)
            out.append(char((value >> (8 * i)) & 0xff));
        return out;
    };
    QByteArray bytes("bplist00", 8);
    QByteArray offsets;
    // Records each object's offset before appending it, so offsets[i] is where object i starts.
    for (quint32 i = 0; i < count; ++i) {
        offsets += bigEndian(quint64(bytes.size()), 4);
        // The last object is an empty array (marker 0xa0), which ends the chain.
        if (i + 1 == count) {
            bytes.append(char(0xa0));
            continue;
        }
        // The element count goes in the marker's low four bits, so width must stay below 15.
        // Example: count 2, width 1 gives object 0 at offset 8 as a1 00000001 and object 1 at 13
        // as a0, with the offset table at 14.
        bytes.append(char(0xa0 | width));
        for (int k = 0; k < width; ++k)
            bytes += bigEndian(i + 1, 4);
    }
    const quint64 offsetTable = quint64(bytes.size());
    bytes += offsets;
    // Trailer: six unused bytes, 4-byte offsets, 4-byte references, the object count, top object
    // 0, and the offset table's position.
    bytes += QByteArray(6, '\0') + bigEndian(4, 1) + bigEndian(4, 1) + bigEndian(count, 8) + bigEndian(0, 8)
        + bigEndian(offsetTable, 8);
    return bytes;
}

TEST(QJPropertyList, BinaryStructureIsCheckedBeforeParsing)
{
    QString error;
    // Ten levels is an ordinary list and must read.
    EXPECT_TRUE(QJPropertyList::read(chainedArraysBinary(10, 1), &error).isValid()) << error.toStdString();
    // Deep enough to exhaust the stack of a recursive parser.
    EXPECT_FALSE(QJPropertyList::read(chainedArraysBinary(200000, 1), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    // Shallow, but each level shares the next twice: a tree of 2^40 copies.
    error.clear();
    // Forty levels is shallow, yet each reference is followed twice, so naive expansion visits
    // about 2^40 arrays.
    EXPECT_FALSE(QJPropertyList::read(chainedArraysBinary(40, 2), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}

TEST(QJPropertyList, BadBytesAnswerAnInvalidValueAndAnError)
{
    const QByteArray binary = QJPropertyList::write(QVariantMap{{"a", QVariantList{"b", qint64(-1)}}}, Format::Binary);
    const QByteArray xml = QJPropertyList::write(QVariantMap{{"a", "b"}}, Format::Xml);
    QByteArray badOffset = binary;
    // The last byte is the low byte of the trailer's offset table position, so 0x7f moves the
    // table beyond the end of this small list.
    badOffset[badOffset.size() - 1] = char(0x7f); // offset table past the end

    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text that is no property list", "hello"},
        {"magic only", "bplist00"},
        {"other binary version", "bplist01" + binary.mid(8)},
        {"binary truncated", binary.left(binary.size() - 3)},
        {"binary offset table outside the bytes", badOffset},
        {"XML truncated", xml.left(xml.size() / 2)},
        {"XML with a mismatched tag", "<plist><dict><key>a</key><string>b</dict></plist>"},
        {"XML nested too deep", nestedArraysXml(100000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(QJPropertyList::read(c.bytes, &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
    // Moderate nesting is fine.
    EXPECT_TRUE(QJPropertyList::read(nestedArraysXml(50)).isValid());
    // Tags inside a comment or a character-data section are text, not nesting.
    const QByteArray deepText = QByteArray("<array>").repeated(100000);
    // The same 100000 opening tags that are refused as real nesting must be skipped inside a
    // comment.
    EXPECT_EQ(QJPropertyList::read("<plist version=\"1.0\"><!--" + deepText + "--><string>a</string></plist>"),
              QVariant(QStringLiteral("a")));
    // Inside CDATA the tags are character data and come back verbatim as the string's value.
    EXPECT_EQ(QJPropertyList::read("<plist version=\"1.0\"><string><![CDATA[" + deepText + "]]></string></plist>"),
              QVariant(QString::fromLatin1(deepText)));
}

TEST(QJPropertyList, EveryTruncationOfABinaryListIsSafe)
{
    const QByteArray binary = QJPropertyList::write(
        QVariantMap{{"k", QVariantList{qint64(-7), 2.5, QByteArray("xy"), QString("\u00e9"), true}}}, Format::Binary);
    // The full length is excluded, so every prefix, including the empty one, is tried.
    for (qsizetype length = 0; length < binary.size(); ++length) {
        QString error;
        const QVariant value = QJPropertyList::read(binary.left(length), &error);
        // Exactly one of a valid value or a non-empty error is allowed, never both and never
        // neither.
        EXPECT_NE(value.isValid(), !error.isEmpty()) << "length " << length;
    }
}

TEST(QJPropertyList, ValuesWithoutAPropertyListFormAreRefused)
{
    const struct
    {
        const char *name;
        QVariant value;
    } cases[] = {
        {"invalid value", QVariant()},
        {"URL", QUrl("https://example.com")},
        {"nested URL", QVariantMap{{"a", QVariantList{QUrl("x")}}}},
        {"text with U+0000", QString(QChar(0)) + "a"},
        {"key with U+0000", QVariantMap{{QString("a") + QChar(0), 1}}},
        {"unpaired surrogate", QString(QChar(0xd800))},
        {"unsigned beyond int64", std::numeric_limits<qulonglong>::max()},
        {"date beyond 32-bit seconds", utc(2100, 1, 1, 0, 0, 0)},
        {"invalid date", QDateTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (Format format : {Format::Xml, Format::Binary}) {
            QString error;
            // A refused value gives empty bytes, in both formats, along with an error.
            EXPECT_TRUE(QJPropertyList::write(c.value, format, &error).isEmpty());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(QJPropertyList, OtherQtKindsWriteAsTheirPropertyListKinds)
{
    // The Qt-only kinds (hash, unsigned, float, string list) must come back as map, int64, double
    // and list.
    const QVariantHash hash{{"n", 3}, {"u", 7u}, {"f", 1.5f}, {"l", QStringList{"a", "b"}}};
    const QVariant back = QJPropertyList::read(QJPropertyList::write(hash, Format::Binary));
    EXPECT_TRUE(sameKindAndValue(QVariantMap{{"n", qint64(3)}, {"u", qint64(7)}, {"f", 1.5}, {"l", QVariantList{"a", "b"}}},
                          back));
}

TEST(QJPropertyList, FilesAndTheLogLineWhenNoErrorIsAskedFor)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath("Info.plist");
    const QVariantMap value{{"CFBundleName", "Sample"}, {"count", qint64(-3)}};
    QString error;
    ASSERT_TRUE(QJPropertyList::writeFile(value, path, Format::Binary, &error)) << error.toStdString();
    EXPECT_TRUE(sameKindAndValue(value, QJPropertyList::readFile(path, &error)));

    // A missing file is an error that names the file.
    EXPECT_FALSE(QJPropertyList::readFile(temp.filePath("missing.plist"), &error).isValid());
    EXPECT_TRUE(error.contains("missing.plist"));
    EXPECT_FALSE(QJPropertyList::writeFile(value, temp.filePath("no/such/folder/x.plist"), Format::Xml, &error));

    QJLogCapture capture;
    // With no error pointer the failure is logged instead, as one line with the reader's prefix.
    EXPECT_FALSE(QJPropertyList::read("garbage").isValid());
    EXPECT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().value(0).startsWith("readPropertyList: "));
}

// A write the system refuses part of (a full disk; here a file size limit,
// which fails the same way) fails, and the file stays as it was: a list
// small enough to sit in the writer's buffer is no exception.
TEST(QJPropertyList, AFileTheSystemRefusesStaysAsItWas)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString path = temp.filePath("Info.plist");
    const QVariantMap before{{"CFBundleName", "Sample"}};
    ASSERT_TRUE(QJPropertyList::writeFile(before, path, Format::Xml));
    const QVariantMap larger{{"CFBundleName", QString(4000, QLatin1Char('x'))}};

    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The soft file size limit of 1024 bytes is lowered while the hard limit is kept, so the old
    // limit can be restored afterwards.
    const rlimit small = {1024, saved.rlim_max};
    // SIGXFSZ is ignored so that going over the limit fails the write instead of ending the test
    // process.
    const auto signalWas = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // The new text of 4000 characters is larger than 1024 bytes, while the old file was written
    // under the normal limit.
    const bool written = QJPropertyList::writeFile(larger, path, Format::Xml, &error);
    // The limit and signal handling are restored before any expectation, so a failing check cannot
    // leave this process limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signalWas);

    EXPECT_FALSE(written);
    EXPECT_EQ(error.toStdString(), "cannot write " + path.toStdString() + ": File too large");
    EXPECT_TRUE(sameValue(before, QJPropertyList::readFile(path)));
}

} // namespace
