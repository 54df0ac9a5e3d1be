// The language the device shows: the first of the user's preferred languages it offers,
// a regional form standing for its language.

#include "hosts/common/DeviceLanguage.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/GlobalPreferences.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;

namespace {

// A tag matches an offered language when it is that language or goes on from it with a hyphen, and
// the longer tag falls back to the shorter, never the reverse. So en-GB gives en, while english,
// which merely starts with the same letters, gives nothing, and zh is not widened to zh-Hans.
TEST(DeviceLanguage, ARegionalFormStandsForItsLanguage) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"en", "en"},
        {"en-GB", "en"},
        {"zh-Hans", "zh-Hans"},
        {"zh-Hans-CN", "zh-Hans"},
        {"zh-Hant", std::nullopt},
        {"zh", std::nullopt},
        {"english", std::nullopt},
        {"fr-FR", std::nullopt},
        {"", std::nullopt},
        {"../en", std::nullopt},
    };
    for (const auto& [tag, expected] : cases)
        EXPECT_EQ(devicelanguage::offeredFor(tag), expected) << tag;
}

class DeviceLanguageOfADevice : public ::testing::Test {
protected:
    // The layout has to exist before the folder becomes the current root, as the tests write
    // preferences under it straight away.
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(folder_.path()).ok());
        foundation::DeviceRoot::setCurrent(folder_.path());
    }
    void TearDown() override { foundation::DeviceRoot::setCurrent(previous_); }

    // A failed assertion here leaves only this helper, so the calling test would go on with the
    // old preferences.
    void prefer(Array languages) {
        ASSERT_TRUE(foundation::PropertyListFile::write(foundation::GlobalPreferences::path,
                                                        Dictionary{{"AppleLanguages", languages}})
                        .ok());
    }

private:
    testsupport::TemporaryFolder folder_;
    // Read while the fixture is constructed, before SetUp switches the root, so that TearDown has
    // the earlier one to put back.
    std::filesystem::path previous_ = foundation::DeviceRoot::current();
};

TEST_F(DeviceLanguageOfADevice, ShowsTheFirstPreferredLanguageItOffersElseEnglish) {
    EXPECT_EQ(devicelanguage::current(), "en") << "a new device";
    // In the first case fr-FR is passed over, zh-Hans-CN stands for zh-Hans, and en is never
    // reached. Where nothing matches, or the list is empty, English is the answer.
    const std::vector<std::pair<Array, std::string>> cases = {
        {Array{"fr-FR", "zh-Hans-CN", "en"}, "zh-Hans"},
        {Array{"en-GB", "zh-Hans"}, "en"},
        {Array{"de", "zh-Hant"}, "en"},
        {Array{}, "en"},
    };
    for (const auto& [languages, expected] : cases) {
        prefer(languages);
        EXPECT_EQ(devicelanguage::current(), expected);
    }
}

TEST_F(DeviceLanguageOfADevice, OnlyAnOfferedLanguageCanBeChosen) {
    ASSERT_TRUE(devicelanguage::choose("zh-Hans").ok());
    EXPECT_EQ(devicelanguage::current(), "zh-Hans");
    // A regional form is refused here although it would be understood as a preference; a choice
    // must be the offered name itself.
    for (std::string_view refused : {"fr", "zh-Hans-CN", ""})
        EXPECT_FALSE(devicelanguage::choose(refused).ok()) << refused;
    // The list still holds exactly the one accepted choice, so a refusal neither adds to it nor
    // clears it.
    EXPECT_EQ(foundation::GlobalPreferences::preferredLanguages(), std::vector<std::string>{"zh-Hans"});
}

} // namespace
