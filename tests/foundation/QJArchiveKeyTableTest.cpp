#include "foundation/QJArchiveKeyTable.h"
#include "foundation/QJBinaryPlistWriter.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// A coder's key finds its entry whatever its spelling (UTF-8 literal, Latin-1,
// UTF-16), with few keys (scanned) and many (indexed).
TEST(QJArchiveKeyTable, FindsCoderKeysInEverySpelling)
{
    for (const int extra : {0, 200}) {
        QJArchiveKeyTable table;
        ASSERT_TRUE(table.insert("width", 1));
        ASSERT_TRUE(table.insert("caf\xc3\xa9", 2));
        for (int i = 0; i < extra; ++i)
            table.insert("key" + std::to_string(i), quint32(10 + i));
        EXPECT_FALSE(table.insert("width", 3)) << extra;

        ASSERT_NE(table.findKey("width"), nullptr) << extra;
        EXPECT_EQ(table.findKey("width")->value, 3u) << extra;
        EXPECT_EQ(table.findKey(QStringLiteral("width"))->value, 3u) << extra;
        ASSERT_NE(table.findKey(QLatin1StringView("caf\xe9")), nullptr) << extra;
        EXPECT_EQ(table.findKey(QLatin1StringView("caf\xe9"))->value, 2u) << extra;
        EXPECT_EQ(table.findKey(QString::fromUtf8("caf\xc3\xa9"))->value, 2u) << extra;
        EXPECT_EQ(table.findKey("widt"), nullptr) << extra;
        EXPECT_EQ(table.findKey(QStringLiteral("widths")), nullptr) << extra;
    }
}

// Keys alike in length and in the bytes the table looks at first are still
// told apart, found and repeated; a cleared table holds none of its old keys.
TEST(QJArchiveKeyTable, TellsApartKeysThatLookAlike)
{
    for (const int count : {40, 95, 96, 150}) {
        std::vector<std::string> keys;
        for (int i = 0; i < count; ++i)
            keys.push_back("k" + std::string(1, char('A' + i % 26)) + std::string(1, char('a' + i / 26)) + "k");
        QJArchiveKeyTable table;
        for (int round = 0; round < 2; ++round) {
            table.clear();
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(table.insertView(keys[size_t(i)], quint32(i))) << count << " " << i;
            for (int i = count - 1; i >= 0; --i) {
                const QJArchiveKeyTable::Entry *entry = table.find(keys[size_t(i)]);
                ASSERT_NE(entry, nullptr) << count << " " << i;
                EXPECT_EQ(entry->value, quint32(i));
            }
            EXPECT_FALSE(table.insert(keys.front(), 999)) << count;
            EXPECT_EQ(table.find(keys.front())->value, 999u);
            EXPECT_EQ(table.entries().size(), size_t(count));
            EXPECT_EQ(table.find("kZzk"), nullptr);
        }
        table.clear();
        EXPECT_EQ(table.find(keys.front()), nullptr);
        EXPECT_TRUE(table.entries().empty());
    }
}

// Uids are written once each, small or large, and never merge with an integer
// of the same value.
TEST(QJBinaryPlistWriter, WritesEachUidOnce)
{
    QJBinaryPlistWriter writer;
    const quint64 values[] = {0, 5, 255, 256, 70000, quint64(1) << 30};
    for (const quint64 value : values)
        EXPECT_EQ(writer.addUid(value), writer.addUid(value)) << value;
    EXPECT_NE(writer.addUid(5), writer.addInt(5));
    EXPECT_NE(writer.addUid(5), writer.addUid(6));
    EXPECT_EQ(writer.addString(QStringLiteral("x")), writer.addString(QStringLiteral("x")));
}

} // namespace
