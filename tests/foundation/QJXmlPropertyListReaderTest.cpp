/*
 * Compares property list reading with libplist. QJPropertyList::read must give the same value and
 * error text as readThroughLibplist on every input, and each case records whether
 * QJXmlPropertyListReader reads it directly or refuses it, leaving it to libplist. Further tests
 * cover the nesting limit and every file in the fixture, example and fuzz folders.
 */
#include "foundation/QJPropertyList.h"
#include "foundation/QJXmlPropertyListReader.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QDirIterator>
#include <QFile>

namespace {

// Identical values: QDataStream writes every kind with its type and keeps what
// QVariant's == forgets (true against 1, null against empty text or bytes).
QByteArray serialized(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    // The stream writes a type tag with each value, so equal bytes mean the same kind as well as
    // the same value.
    return bytes;
}

// Both readings of the same bytes: equal values, or the same refusal.
::testing::AssertionResult readsAsLibplist(const QByteArray &bytes)
{
    QString libplistError;
    QString error;
    const QVariant expected = QJPropertyList::readThroughLibplist(bytes, &libplistError);
    const QVariant actual = QJPropertyList::read(bytes, &error);
    // Compared as bytes, not with QVariant's ==, so true against 1 or null against empty text
    // counts as a difference.
    if (serialized(expected) != serialized(actual))
        return ::testing::AssertionFailure() << "libplist reads " << expected.toString().toStdString() << " ("
                                             << expected.typeName() << "), the reader "
                                             << actual.toString().toStdString() << " (" << actual.typeName() << ")";
    // The error text must match too, so a refusal counts only if it is the same refusal.
    if (error != libplistError)
        return ::testing::AssertionFailure() << "libplist says \"" << libplistError.toStdString() << "\", the reader \""
                                             << error.toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

struct Case
{
    const char *name;
    const char *xml;
    bool readDirectly; // false: left to libplist
};

// The rows marked false are what the direct reader refuses: unknown entities, an ampersand without
// semicolon, reference zero, CDATA, a comment inside a value, an internal DTD subset, bad base64,
// a date past 32-bit seconds, a value without a key, broken nesting and unknown elements.
const Case cases[] = {
    {"entities and character references",
     "<plist><string>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#xe9;&#x1F600;</string></plist>", true},
    {"entity names known by their first letters", "<plist><string>&ampx; &ltz; &#x0x41; &# 65;</string></plist>", true},
    {"a surrogate reference", "<plist><string>&#xD800;</string></plist>", true},
    {"a final ampersand stays", "<plist><string>a&amp;&</string></plist>", true},
    {"an unknown entity", "<plist><string>&nbsp;</string></plist>", false},
    {"an ampersand without semicolon", "<plist><string>a &amp b</string></plist>", false},
    {"character reference zero", "<plist><string>&#0;</string></plist>", false},
    {"CDATA", "<plist><string><![CDATA[a<b&amp;]]></string></plist>", false},
    {"a comment inside a value", "<plist><string>a<!-- x -->b</string></plist>", false},
    {"comments and instructions between values",
     "<plist><dict><key>a</key><!-- c --><?pi \"?>\"?><string>v</string></dict></plist>", true},
    {"declaration and DOCTYPE",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict/></plist>",
     true},
    {"an internal DTD subset", "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]><plist><dict/></plist>", false},
    {"attributes with quoted angle brackets", "<plist a=\"x>y\"><array ><string b='1'>v</string ></array ></plist>",
     true},
    {"integers as strtoull reads them",
     "<plist><array><integer>-42</integer><integer>0x1F</integer><integer>010</integer><integer>--5</integer>"
     "<integer>18446744073709551615</integer><integer>9223372036854775808</integer><integer> 12abc </integer>"
     "<integer></integer><integer/></array></plist>",
     true},
    {"reals as atof reads them",
     "<plist><array><real>1.5e3</real><real>nan</real><real>-inf</real><real>0x1p3</real><real/></array></plist>",
     true},
    {"booleans with text", "<plist><array><true/><false/><true>junk</true><false > </false></array></plist>", true},
    {"base64 with whitespace", "<plist><array><data>AAEC\n\t/w==</data><data> </data><data/></array></plist>", true},
    {"base64 without its padding", "<plist><data>QQ</data></plist>", false},
    {"base64 with a stray character", "<plist><data>QUJD!</data></plist>", false},
    {"dates as strptime reads them",
     "<plist><array><date>2024-02-29T13:45:07Z</date><date>2024-02-31T25:61:61Z</date><date>2024-02-29</date>"
     "<date>2024-1-1T1:2:3Z</date><date>short</date><date></date><date/></array></plist>",
     true},
    {"a date beyond 32-bit seconds", "<plist><date>2100-01-01T00:00:00Z</date></plist>", false},
    {"the later of two equal keys", "<plist><dict><key>a</key><dict/><key>a</key><string>2</string></dict></plist>",
     true},
    {"a second key in a row is a value", "<plist><dict><key>a</key><key>b</key></dict></plist>", true},
    {"a key outside a dictionary is a string", "<plist><array><key>k</key></array></plist>", true},
    {"an empty key", "<plist><dict><key></key><string>x</string></dict></plist>", true},
    {"a value without a key", "<plist><dict><string>x</string></dict></plist>", false},
    {"an empty root takes what follows", "<plist><array/><string>after</string><integer>3</integer></plist>", true},
    {"text after the root is ignored", "<plist><dict></dict></plist>trailing <<<", true},
    {"a root that is no container", "<string>bare</string><junk", true},
    {"plist elements inside a container", "<plist><array><plist><string>in</string></plist></array></plist>", true},
    {"a mismatched closing tag", "<plist><array><string>a</array></plist>", false},
    {"an unclosed root", "<plist><array><string>a</string>", false},
    {"an unknown element", "<plist><unknown/></plist>", false},
};

TEST(QJXmlPropertyListReader, ReadsWhatLibplistReadsTheWayLibplistReadsIt)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xml(c.xml);
        EXPECT_EQ(QJXmlPropertyListReader::read(xml).has_value(), c.readDirectly);
        EXPECT_TRUE(readsAsLibplist(xml));
    }
    // A NUL byte in the middle of text.
    const QByteArray withNul("<plist><string>a\0b</string></plist>", 35);
    EXPECT_FALSE(QJXmlPropertyListReader::read(withNul).has_value());
    EXPECT_TRUE(readsAsLibplist(withNul));
}

TEST(QJXmlPropertyListReader, NestingBeyondTheLimitIsLibplistsToRefuse)
{
    // Wraps one string in depth nested arrays inside the plist element.
    auto nested = [](int depth) {
        return "<plist>" + QByteArray("<array>").repeated(depth) + "<string>x</string>"
            + QByteArray("</array>").repeated(depth) + "</plist>";
    };
    EXPECT_TRUE(QJXmlPropertyListReader::read(nested(64)).has_value());
    EXPECT_FALSE(QJXmlPropertyListReader::read(nested(65)).has_value());
    EXPECT_TRUE(readsAsLibplist(nested(65)));
    // A quoted "<!--" in an attribute hides the nesting from the count made
    // before reading; the reader still stops at the limit.
    const QByteArray hidden = "<plist><array a=\"><!--\">" + QByteArray("<array>").repeated(70)
        + QByteArray("</array>").repeated(70) + "</array></plist><!-- -->";
    EXPECT_FALSE(QJXmlPropertyListReader::read(hidden).has_value());
    EXPECT_TRUE(readsAsLibplist(hidden));
}

// Every property list of the repository, and every input of the fuzz corpora
// (property lists or not), reads the same both ways.
TEST(QJXmlPropertyListReader, EveryFixtureAndFuzzInputReadsAsLibplistReadsIt)
{
    const QString source = qEnvironmentVariable("CAIRNS_SOURCE_DIR");
    int files = 0;
    int readDirectly = 0;
    for (const char *folder : {"tests/fixtures", "examples", "tests/fuzz/corpus", "tests/fuzz/crashers"}) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // ASSERT stops the test at the first file that cannot be opened.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(readsAsLibplist(bytes)) << file.fileName().toStdString();
            ++files;
            // The repository's own XML property lists need no libplist.
            QString error;
            // Only text files named .plist that libplist reads as a value must also be read
            // directly; a "bplist" start marks a binary list.
            if (file.fileName().endsWith(QLatin1String(".plist")) && !bytes.startsWith("bplist")
                && QJPropertyList::readThroughLibplist(bytes, &error).isValid()) {
                EXPECT_TRUE(QJXmlPropertyListReader::read(bytes).has_value()) << file.fileName().toStdString();
                ++readDirectly;
            }
        }
    }
    // The lower bounds stop a sweep that found few or no files, such as one with CAIRNS_SOURCE_DIR
    // pointing elsewhere, from passing.
    EXPECT_GT(files, 300);
    EXPECT_GT(readDirectly, 40);
}

} // namespace
