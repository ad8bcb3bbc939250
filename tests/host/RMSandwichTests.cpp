/*
 * Tests for RMSandwich, a typed container that keeps one filling per version number and reads its
 * dictionary, files and subsandwiches through the filling at version 0. The first test sets
 * fillings at two versions, reads each back, then replaces and clears version 0 while checking
 * that version 1 is untouched. The second test checks that the setters create a filling when none
 * exists and then change that same filling in place. It also checks that the values they take are
 * stored under the key given second.
 */
#include "host/RMSandwich.h"

#include <gtest/gtest.h>

namespace {

TEST(RMSandwichTest, KeepsOneFillingPerVersion)
{
    const auto sandwich = RMSandwich::sandwichWithType("page");
    EXPECT_EQ(sandwich->type(), "page");
    // A new sandwich has no filling, yet its dictionary and files still answer empty maps rather
    // than failing.
    EXPECT_EQ(sandwich->sandwichFillingForVersion(0), nullptr);
    EXPECT_TRUE(sandwich->dictionary().isEmpty());
    EXPECT_TRUE(sandwich->files().isEmpty());

    const auto sub = RMSandwich::sandwichWithType("sub");
    // Files map a name to a stored path, and subsandwiches map a key to another sandwich.
    const auto zero = RMSandwichFilling::sandwichFillingWithDictionary(
        {{"version", 7}}, {{"log.txt", "/store/log.txt"}}, {{"extra", sub}});
    const auto one = RMSandwichFilling::sandwichFillingWithDictionary({{"other", true}}, {}, {});
    sandwich->setSandwichFilling(zero, 0);
    sandwich->setSandwichFilling(one, 1);

    EXPECT_EQ(sandwich->sandwichFillingForVersion(0), zero);
    EXPECT_EQ(sandwich->sandwichFillingForVersion(1), one);
    // A version that was never set answers null, not the nearest filling.
    EXPECT_EQ(sandwich->sandwichFillingForVersion(2), nullptr);
    EXPECT_EQ(sandwich->filling(), zero);
    EXPECT_EQ(sandwich->dictionary().value("version"), 7);
    EXPECT_EQ(sandwich->files().value("log.txt"), "/store/log.txt");
    EXPECT_EQ(sandwich->subsandwiches().value("extra"), sub);

    // The same filling can sit at two versions; the accessors now read its contents, and version 1
    // keeps its own entry.
    sandwich->setSandwichFilling(one, 0);
    EXPECT_EQ(sandwich->dictionary(), QVariantMap({{"other", true}}));
    // Clearing version 0 with null leaves the filling at version 1 in place.
    sandwich->setSandwichFilling(nullptr, 0);
    EXPECT_EQ(sandwich->filling(), nullptr);
    EXPECT_EQ(sandwich->sandwichFillingForVersion(1), one);
}

TEST(RMSandwichTest, SettersChangeTheSharedFillingInPlace)
{
    const auto sandwich = RMSandwich::sandwichWithType("page");
    // The value comes first and the key second, so this stores "a" → 1; with no filling yet, the
    // setter creates one.
    sandwich->setDictionaryObject(1, "a");
    ASSERT_NE(sandwich->filling(), nullptr);

    const auto filling = sandwich->filling();
    const auto sub = RMSandwich::sandwichWithType("sub");
    sandwich->setDictionaryObject("two", "b");
    sandwich->setFile("/x/img.png", "img.png");
    sandwich->setSubsandwich(sub, "s");

    // The later setters reuse the filling created by the first one instead of replacing it, so the
    // pointer taken earlier sees every change.
    EXPECT_EQ(sandwich->filling(), filling);
    EXPECT_EQ(filling->dictionary(), QVariantMap({{"a", 1}, {"b", "two"}}));
    EXPECT_EQ(filling->files(), RMSandwichFilling::Files({{"img.png", "/x/img.png"}}));
    EXPECT_EQ(filling->subsandwiches().value("s"), sub);

    // The parts handed out are copies: changing one leaves the container alone.
    auto files = sandwich->files();
    files.insert("other", "/y");
    EXPECT_EQ(sandwich->files().size(), 1);
}

} // namespace
