/*
 * Tests for RMUUID: ids from UUID() print as uppercase hex in 8-4-4-4-12 groups, differ on each
 * call and carry the random version and DCE variant bits. UUIDWithBytes prints given bytes in the
 * same field order QUuid uses when it reads them as RFC 4122 bytes.
 */
#include "host/RMUUID.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

namespace {

TEST(RMUUIDTest, AnswersANewCanonicalIdEachTime)
{
    const QRegularExpression canonical("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const RMUUID id = RMUUID::UUID();
    EXPECT_TRUE(canonical.match(id.UUIDString()).hasMatch()) << id.UUIDString().toStdString();
    // Reading the string twice gives the same text, so an id's string is fixed once made.
    EXPECT_EQ(id.UUIDString(), id.UUIDString());
    EXPECT_NE(RMUUID::UUID().UUIDString(), RMUUID::UUID().UUIDString());
}

// The fields in their order and the digits' case, as QUuid writes the same bytes.
TEST(RMUUIDTest, WritesTheBytesAsQUuidDoesInUpperCase)
{
    // All zeros, all ones, a counting run and mixed nibbles show swapped fields or lower-case
    // digits.
    const RMUUID::Bytes patterns[] = {
        {},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F},
        {0x6F, 0x96, 0x19, 0xFF, 0x8B, 0x86, 0xD0, 0x11, 0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF},
        {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x4A, 0x9B, 0xBC, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x62, 0x73},
    };
    for (const RMUUID::Bytes &bytes : patterns) {
        const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        const QString expected = QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces).toUpper();
        EXPECT_EQ(RMUUID::UUIDWithBytes(bytes).UUIDString(), expected);
    }
}

TEST(RMUUIDTest, NewIdsAreRandomOfVersionFourAndVariantOne)
{
    for (int i = 0; i < 64; ++i) {
        // Parsing the string back with QUuid checks the version and variant bits as QUuid reads
        // them.
        const QUuid id(RMUUID::UUID().UUIDString());
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(id.version(), QUuid::Random);
        EXPECT_EQ(id.variant(), QUuid::DCE);
    }
}

} // namespace
