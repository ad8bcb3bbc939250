/*
 * Tests that RWExportParameters keeps whether a folder name was answered apart from the name
 * itself: std::nullopt means not answered, while an empty or null QString is still an answer. The
 * assets folder name comes from the dictionary's "assetsfoldername" key once
 * setAnswersAssetsFolderName(true) is set, and it answers a null string when the key is missing.
 * setAssetsFolderName writes that key.
 */
#include "host/RWExportParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(RWExportParametersTest, OptionalAnswersAreApartFromTheirValues)
{
    RWExportParameters params;
    EXPECT_TRUE(params.location().isNull());
    EXPECT_FALSE(params.resourcesFolderName().has_value());
    EXPECT_FALSE(params.assetsFolderName().has_value());

    // Answering with an empty or null name still answers.
    params.setResourcesFolderName(QString(""));
    ASSERT_TRUE(params.resourcesFolderName().has_value());
    EXPECT_TRUE(params.resourcesFolderName()->isEmpty());
    params.setResourcesFolderName(QString());
    EXPECT_TRUE(params.resourcesFolderName().has_value());
    params.setResourcesFolderName(std::nullopt);
    EXPECT_FALSE(params.resourcesFolderName().has_value());

    // The assets folder name is read from the dictionary, only while answered.
    params.setDictionary({{"assetsfoldername", "assets"}, {"mode", "preview"}});
    // Before the flag is set, the key in the dictionary is ignored.
    EXPECT_FALSE(params.assetsFolderName().has_value());
    params.setAnswersAssetsFolderName(true);
    EXPECT_EQ(params.assetsFolderName(), QString("assets"));
    // Replacing the dictionary drops the key, yet the name stays answered, now as a null string.
    params.setDictionary({{"mode", "publish"}});
    ASSERT_TRUE(params.assetsFolderName().has_value());
    EXPECT_TRUE(params.assetsFolderName()->isNull());

    RWExportParameters other;
    // Setting the name directly answers it without the flag and stores it in the dictionary.
    other.setAssetsFolderName("../res");
    EXPECT_EQ(other.assetsFolderName(), QString("../res"));
    EXPECT_EQ(other.dictionary().value("assetsfoldername"), "../res");
}

} // namespace
