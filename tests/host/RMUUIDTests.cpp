#include "host/RMUUID.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

TEST(RMUUIDTest, AnswersANewCanonicalIdEachTime)
{
    const QRegularExpression canonical("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const RMUUID id = RMUUID::UUID();
    EXPECT_TRUE(canonical.match(id.UUIDString()).hasMatch()) << id.UUIDString().toStdString();
    EXPECT_EQ(id.UUIDString(), id.UUIDString());
    EXPECT_NE(RMUUID::UUID().UUIDString(), RMUUID::UUID().UUIDString());
}

} // namespace
