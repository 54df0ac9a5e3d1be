/*
 * Checks how the list of preferred languages is read from the global preferences property list and
 * how a chosen language is stored back into it. The tests run in a device root laid out in a
 * temporary folder, which must be current before the file's path can be resolved. A test puts a
 * file there, calls GlobalPreferences, then looks at the returned list or at the file itself.
 */
#include "platform/foundation/GlobalPreferences.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace foundation;

namespace {

using Languages = std::vector<std::string>;

class GlobalPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DeviceRoot::createLayout(folder_.path()).ok());
        DeviceRoot::setCurrent(folder_.path());
    }
    void TearDown() override { DeviceRoot::setCurrent(previous_); }

    void store(const Dictionary& preferences) {
        ASSERT_TRUE(PropertyListFile::write(GlobalPreferences::path, preferences).ok());
    }
    Dictionary stored() const { return PropertyListFile::read(GlobalPreferences::path).dictionary; }

private:
    testsupport::TemporaryFolder folder_;
    // Taken while the fixture is constructed, before SetUp switches the root, so TearDown puts
    // back the root that was current before the test.
    std::filesystem::path previous_ = DeviceRoot::current();
};

TEST_F(GlobalPreferencesTest, ReadsTheLanguagesAsStoredAndNothingOfAnotherType) {
    EXPECT_EQ(GlobalPreferences::preferredLanguages(), Languages{}) << "no file";
    // Elements that are no strings drop out one by one, so 7, "en" and an empty dictionary give
    // just "en". A string or a dictionary in place of the array gives an empty list.
    const std::vector<std::pair<Value, Languages>> cases = {
        {Array{"zh-Hans-CN", "en-GB"}, {"zh-Hans-CN", "en-GB"}},
        {Array{7, "en", Dictionary{}}, {"en"}},
        {Value("en"), {}},
        {Value(Dictionary{{"0", "en"}}), {}},
    };
    for (const auto& [list, expected] : cases) {
        store(Dictionary{{"AppleLanguages", list}});
        EXPECT_EQ(GlobalPreferences::preferredLanguages(), expected);
    }
}

TEST_F(GlobalPreferencesTest, AChosenLanguageGoesFirstAndEverythingElseStays) {
    store(Dictionary{{"AppleLanguages", Array{"en", "zh-Hans", "fr"}}, {"AppleLocale", "en_GB"}});
    ASSERT_TRUE(GlobalPreferences::setPreferredLanguage("zh-Hans").ok());
    // The chosen language was already second in the list: it moves to the front without appearing
    // twice, and "en" and "fr" keep their order.
    EXPECT_EQ(GlobalPreferences::preferredLanguages(), (Languages{"zh-Hans", "en", "fr"}));
    const Dictionary preferences = stored();
    const Value* locale = preferences.find("AppleLocale");
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(*locale, Value("en_GB"));
}

TEST_F(GlobalPreferencesTest, AFileOfAnotherShapeIsKeptAsideAndTheChoiceStored) {
    { std::ofstream(*DeviceRoot::resolve(GlobalPreferences::path)) << "not a property list"; }
    ASSERT_TRUE(GlobalPreferences::setPreferredLanguage("zh-Hans").ok());
    EXPECT_EQ(GlobalPreferences::preferredLanguages(), Languages{"zh-Hans"});
    std::filesystem::path kept = *DeviceRoot::resolve(GlobalPreferences::path);
    // Appends to the file name itself; the / operator would name an entry inside it.
    kept += ".unreadable";
    EXPECT_TRUE(std::filesystem::exists(kept));
}

} // namespace
