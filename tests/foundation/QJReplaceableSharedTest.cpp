#include "foundation/QJReplaceableShared.h"

#include <gtest/gtest.h>

namespace {

struct Service
{
    virtual ~Service() = default;
};
struct DefaultService : Service
{
};

using Shared = QJReplaceableShared<Service, DefaultService>;

// The default outlives an installed replacement: what was pending on it (a
// scheduler's timers) is still there when the default comes back.
TEST(QJReplaceableShared, InstalledInstanceStandsInForTheKeptDefault)
{
    const auto original = Shared::get();
    ASSERT_TRUE(std::dynamic_pointer_cast<DefaultService>(original));
    EXPECT_EQ(Shared::get(), original);

    const auto fake = std::make_shared<Service>();
    Shared::set(fake);
    EXPECT_EQ(Shared::get(), fake);

    Shared::set(nullptr);
    EXPECT_EQ(Shared::get(), original);
}

} // namespace
