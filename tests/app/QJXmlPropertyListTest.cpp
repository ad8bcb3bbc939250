/*
 * Tests of the XML property list reader and writer, and of QJDocumentIndex's reading. Every value
 * kind must come back from write then read unchanged. Malformed or hostile text must give an error
 * string from QJDocumentIndex::read, whether the plist reader refuses it or lets it through to the
 * index's own checks. Page folders or recovery paths that lead outside the document, ids with a
 * slash and a newer format version must all be refused.
 */
#include "document/QJDocumentIndex.h"
#include "document/QJXmlPropertyList.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

QByteArray plist(const QByteArray &body)
{
    // Wraps a body in the XML declaration and plist element, so each case differs only in what is
    // inside.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

TEST(XmlPropertyList, EveryKindComesBackAsWritten)
{
    // The map covers each kind. The text has XML-escaped characters. The integer is
    // -9007199254740993, one below -2^53, which a double cannot hold exactly. The data includes
    // the bytes 0x00 and 0xff, and the date is UTC to the second.
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("Stones & <pebbles> \"here\"")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("integer"), qint64(-9007199254740993LL)},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("data"), QByteArray("\x00\x01\xfe\xff", 4)},
        {QStringLiteral("date"), QDateTime(QDate(2026, 12, 14), QTime(21, 55, 1), Qt::UTC)},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), qint64(2)}}}},
    };
    QString error;
    const QVariant read = QJXmlPropertyList::read(QJXmlPropertyList::write(value), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(read.toMap(), value);
    // Besides the value, the type must stay Bool rather than come back as another kind.
    EXPECT_EQ(read.toMap().value(QStringLiteral("yes")).typeId(), QMetaType::Bool);
}

// Damaged or hostile index text gets an error, never a crash. The property
// list reader refuses what is no XML property list, or nests too deep for
// libplist to free; text libplist reads leniently (an integer's trailing
// letters, a second value) reaches the index's own checks.
TEST(XmlPropertyList, MalformedOrHostileTextIsRefused)
{
    QByteArray deep;
    // Opens maximumDepth + 2 arrays (i runs from 0 to maximumDepth + 1), past the depth the reader
    // allows.
    for (int i = 0; i <= QJXmlPropertyList::maximumDepth + 1; ++i)
        deep += "<array>";
    QByteArray deeper;
    // A million nested arrays, properly closed: reading them must not rely on one stack frame per
    // level.
    for (int i = 0; i < 1000000; ++i)
        deeper += "<array>";
    for (int i = 0; i < 1000000; ++i)
        deeper += "</array>";
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool readerRefuses;
    } cases[] = {
        {"not XML", "bplist00 garbage", true},
        {"no plist element", "<?xml version=\"1.0\"?><dict/>", true},
        {"a key without its value", plist("<dict><key>a</key></dict>"), false},
        {"a value without its key", plist("<dict><string>a</string></dict>"), true},
        {"an unknown element", plist("<dict><key>a</key><script>x</script></dict>"), true},
        {"a malformed format version", plist("<dict><key>formatVersion</key><integer>x1</integer></dict>"), false},
        {"malformed data", plist("<data>!!!</data>"), false},
        {"two values", plist("<string>a</string><string>b</string>"), false},
        {"stray text", plist("<array>text<string>a</string></array>"), true},
        {"nesting too deep", plist(deep), true},
        {"nesting deeper than a stack goes", plist(deeper), true},
        {"unclosed", "<?xml version=\"1.0\"?><plist><dict><key>a</key><string>b</string>", true},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
         "<plist><string>&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;</string></plist>",
         true},
    };
    for (const auto &test : cases) {
        QString error;
        // Refused means an invalid value and an error message, and accepted means a valid value
        // with none. Both checks must agree with readerRefuses.
        EXPECT_EQ(QJXmlPropertyList::read(test.bytes, &error).isValid(), !test.readerRefuses) << test.name;
        EXPECT_EQ(error.isEmpty(), !test.readerRefuses) << test.name;
        QJDocumentIndex index;
        error.clear();
        // The index read fails in every case, either through the reader or through its own checks.
        EXPECT_FALSE(QJDocumentIndex::read(test.bytes, &index, &error)) << test.name;
        EXPECT_FALSE(error.isEmpty()) << test.name;
    }
}

TEST(DocumentIndex, RefusesWhatWouldLeadOutOfTheDocument)
{
    QJDocumentIndex index;
    // A valid index is read back first, so each later failure comes only from the one page that
    // case replaces.
    index.uuid = QStringLiteral("6f1d3c2a-0000-4000-8000-000000000001");
    index.title = QStringLiteral("Stones");
    // A library path that leads up a folder is accepted and read back as written.
    index.libraries = {QStringLiteral("../blocks")};
    index.pages = {{QStringLiteral("1"), QStringLiteral("pages/1"), QStringLiteral("T"), {}},
                   {QStringLiteral("two"), QStringLiteral("pages/two"), QStringLiteral("T"),
                    {QStringLiteral("pages/two.recovery")}}};
    QJDocumentIndex read;
    QString error;
    ASSERT_TRUE(QJDocumentIndex::read(index.write(), &read, &error)) << error.toStdString();
    EXPECT_EQ(read.pages.size(), 2);
    EXPECT_EQ(read.pages[1].recovery, QStringList(QStringLiteral("pages/two.recovery")));
    EXPECT_EQ(read.libraries, index.libraries);

    // Each case replaces the first page. "the index itself" points a page at document.plist, and
    // "a folder twice" gives a recovery path equal to the page's own folder.
    const struct
    {
        const char *name;
        QString id;
        QString folder;
        QStringList recovery;
        const char *says;
    } cases[] = {
        {"parent folder", "1", "../elsewhere", {}, "outside the document"},
        {"absolute folder", "1", "/etc", {}, "outside the document"},
        {"dot component", "1", "pages/./1", {}, "outside the document"},
        {"empty component", "1", "pages//1", {}, "outside the document"},
        {"the index itself", "1", "document.plist", {}, "outside the document"},
        {"recovery outside", "1", "pages/1", {"../x"}, "outside the document"},
        {"a folder twice", "1", "pages/1", {"pages/1"}, "named twice"},
        {"a bad id", "1/2", "pages/1", {}, "valid id"},
    };
    for (const auto &test : cases) {
        QJDocumentIndex hostile = index;
        hostile.pages[0] = {test.id, test.folder, QStringLiteral("T"), test.recovery};
        error.clear();
        EXPECT_FALSE(QJDocumentIndex::read(hostile.write(), &read, &error)) << test.name;
        EXPECT_TRUE(error.contains(QLatin1String(test.says))) << test.name << ": " << error.toStdString();
    }
    QJDocumentIndex newer = index;
    // One past the current format version must be refused, with the version read named in the
    // message.
    newer.formatVersion = QJDocumentIndex::currentFormatVersion + 1;
    EXPECT_FALSE(QJDocumentIndex::read(newer.write(), &read, &error));
    EXPECT_TRUE(error.contains(QLatin1String("format version 2"))) << error.toStdString();
}

} // namespace
