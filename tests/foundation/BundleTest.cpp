/*
 * Builds small bundle folders on disk and checks how Bundle finds files, labels and identifiers in
 * them. The fixture writes the files first, then opens the folder through Bundle::atHostPath, and
 * its tests ask that one object. Other tests make their own folders, some filled with tables and
 * plists copied from real software. The preferred language and the current device root are set
 * through static calls and outlive each Bundle, so the tests that change them put a known value
 * back.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/RealFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// A small bundle: an Info.plist, a picture at the top, one in English only, and a
// "Root" table in English and Simplified Chinese.
class BundleTest : public ::testing::Test {
protected:
    // The folder is filled before it is opened. ONLY_ENGLISH and english-only.png have no Chinese
    // counterpart, which is what the fallback tests rely on.
    void SetUp() override {
        ASSERT_TRUE(PropertyListFile::writeHost(path("Info.plist"),
                                                Dictionary{{"CFBundleIdentifier", "lan.kavor.velmo"}})
                        .ok());
        put("icon.png", "png");
        put("en.lproj/english-only.png", "png");
        put("en.lproj/Root.strings", "\"ENABLED\" = \"Enabled\";\n\"ONLY_ENGLISH\" = \"Only English\";\n");
        put("zh-Hans.lproj/Root.strings", "\"ENABLED\" = \"启用\";\n");
        bundle_ = Bundle::atHostPath(folder_.path());
        ASSERT_TRUE(bundle_);
    }
    // The language is not part of bundle_, so a choice such as "zh-Hans" would otherwise carry
    // over into the next test.
    void TearDown() override { Bundle::setPreferredLanguage("en"); }

    fs::path path(const char* name) const { return folder_.path() / name; }
    // An ofstream makes no folders, so the parents come first. The stream is a temporary that
    // closes at the end of the statement, so the bytes are on disk when the next line runs.
    void put(const char* name, const std::string& bytes) const {
        fs::create_directories(path(name).parent_path());
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    testsupport::TemporaryFolder folder_;
    std::shared_ptr<Bundle> bundle_;
};

TEST_F(BundleTest, FindsResourcesInTheBundleThenInLanguageFolders) {
    EXPECT_EQ(bundle_->bundleIdentifier(), "lan.kavor.velmo");
    EXPECT_EQ(bundle_->pathForResource("icon", "png"), path("icon.png"));
    EXPECT_EQ(bundle_->pathForResource("icon.png", ""), path("icon.png"));
    EXPECT_EQ(bundle_->pathForResource("english-only", "png"), path("en.lproj/english-only.png"));
    EXPECT_EQ(bundle_->pathForResource("absent", "png"), std::nullopt);
}

TEST_F(BundleTest, RefusesResourceNamesThatLeaveTheBundle) {
    // This file really exists beside the bundle folder, so nullopt for "../outside" shows that the
    // name was refused, not that nothing was found. The same holds for "en.lproj/english-only",
    // which the fixture wrote.
    put("../outside.png", "png");
    const std::pair<const char*, const char*> refused[] = {
        {"../outside", "png"}, {"en.lproj/english-only", "png"}, {"..", ""}, {"", "png"}, {"icon", "/png"},
        {"/etc/passwd", ""},
    };
    for (const auto& [name, type] : refused)
        EXPECT_EQ(bundle_->pathForResource(name, type), std::nullopt) << name << " " << type;
}

TEST_F(BundleTest, LabelsFallBackFromTheChosenLanguageToEnglishToTheKey) {
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // ONLY_ENGLISH under zh-Hans misses in the Chinese table and is found in the English one,
    // while UNKNOWN is in neither and comes back as the key. There is no fr.lproj, so "fr" goes
    // straight to English, and so does a language holding a path.
    const Case cases[] = {
        {"en", "ENABLED", "Enabled"},
        {"zh-Hans", "ENABLED", "启用"},
        {"zh-Hans", "ONLY_ENGLISH", "Only English"},
        {"zh-Hans", "UNKNOWN", "UNKNOWN"},
        {"fr", "ENABLED", "Enabled"},
        {"../zh-Hans", "ENABLED", "Enabled"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.language) + " " + test.key);
        Bundle::setPreferredLanguage(test.language);
        EXPECT_EQ(bundle_->localizedString(test.key, "Root"), test.expected);
    }
    EXPECT_EQ(bundle_->localizedString("ENABLED", "Absent"), "ENABLED");
    // Joined to en.lproj as a path, this name would lead back to the real Root table and give
    // "Enabled". Getting the key back shows that a table name is not followed as a path.
    EXPECT_EQ(bundle_->localizedString("ENABLED", "../en.lproj/Root"), "ENABLED");
}

TEST_F(BundleTest, ReadsOlderLanguageFolderNamesAsAliases) {
    fs::rename(path("zh-Hans.lproj"), path("zh_CN.lproj"));
    fs::rename(path("en.lproj"), path("English.lproj"));
    // A second Bundle is opened after the renames, so nothing that bundle_ holds from the old
    // names can take part.
    std::shared_ptr<Bundle> renamed = Bundle::atHostPath(folder_.path());
    Bundle::setPreferredLanguage("zh-Hans");
    EXPECT_EQ(renamed->localizedString("ENABLED", "Root"), "启用");
    EXPECT_EQ(renamed->localizedString("ONLY_ENGLISH", "Root"), "Only English");
    // The older spelling works as the chosen language too, not just as a folder name.
    Bundle::setPreferredLanguage("zh_CN");
    EXPECT_EQ(renamed->localizedString("ENABLED", "Root"), "启用");
}

TEST_F(BundleTest, ATableIsReadOnce) {
    EXPECT_EQ(bundle_->localizedString("ENABLED", "Root"), "Enabled");
    // The first lookup has already loaded the table, so this new text must not show through the
    // same Bundle.
    put("en.lproj/Root.strings", "\"ENABLED\" = \"Changed\";\n");
    EXPECT_EQ(bundle_->localizedString("ENABLED", "Root"), "Enabled");
}

TEST(Bundle, MissingFolderIsNoBundleAndDevicePathsResolveInTheRoot) {
    testsupport::TemporaryFolder root;
    // The device root is shared by the whole process, so it is kept here and put back on the last
    // line.
    fs::path previous = DeviceRoot::current();
    DeviceRoot::setCurrent(root.path());
    fs::create_directories(root.path() / "Library/PreferenceBundles/VelmoPrefs.bundle");
    EXPECT_FALSE(Bundle::atHostPath(root.path() / "absent.bundle"));
    EXPECT_FALSE(Bundle::atDevicePath("/Library/PreferenceBundles/Absent.bundle"));
    std::shared_ptr<Bundle> bundle = Bundle::atDevicePath("/Library/PreferenceBundles/VelmoPrefs.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->hostPath(), root.path() / "Library/PreferenceBundles/VelmoPrefs.bundle");
    // The folder holds no Info.plist. It still opens as a bundle, with an empty dictionary and no
    // identifier.
    EXPECT_TRUE(bundle->infoDictionary().empty());
    EXPECT_EQ(bundle->bundleIdentifier(), std::nullopt);
    DeviceRoot::setCurrent(previous);
}

class RealBundles : public testsupport::RealFixtureTest {};

TEST_F(RealBundles, ReadsBinaryAndXmlInfoPlists) {
    const std::pair<const char*, const char*> infoFiles[] = {
        {"infoplist-idb-tablesearch-binary.plist", "com.example.apple-samplecode.TableSearch"},
        {"infoplist-idb-iosappfixture-binary.plist", "com.facebook.iOSAppFixture"},
        {"infoplist-trollspeed-app-xml.plist", "ch.xxtou.hudapp"},
    };
    for (const auto& [file, identifier] : infoFiles) {
        SCOPED_TRACE(file);
        testsupport::TemporaryFolder app;
        fs::copy_file(realFixture(file), app.path() / "Info.plist");
        std::shared_ptr<Bundle> bundle = Bundle::atHostPath(app.path());
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->bundleIdentifier(), identifier);
    }
}

TEST_F(RealBundles, LabelsComeFromRealTablesInEachForm) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "en.lproj");
    fs::create_directories(folder.path() / "zh-Hans.lproj");
    fs::copy_file(realFixture("strings-three20-en-utf16le.strings"),
                  folder.path() / "en.lproj/Localizable.strings");
    fs::copy_file(realFixture("strings-cephei-en-common-xmlplist.strings"),
                  folder.path() / "en.lproj/Common.strings");
    // This table serves as the zh-Hans one, so "Sì" marks a label taken from the chosen language.
    // Common.strings is copied for English alone, so VISIT_WEBSITE tests the fallback when the
    // chosen language lacks the whole table.
    fs::copy_file(realFixture("strings-safariplus-it-localizable.strings"),
                  folder.path() / "zh-Hans.lproj/Localizable.strings");
    std::shared_ptr<Bundle> bundle = Bundle::atHostPath(folder.path());
    Bundle::setPreferredLanguage("zh-Hans");
    EXPECT_EQ(bundle->localizedString("YES", ""), "Sì");
    // The value differs from the key, so a lookup that failed and returned the key would be
    // noticed.
    EXPECT_EQ(bundle->localizedString("%d of %d", "Localizable"), "%1$d of %2$d");
    EXPECT_EQ(bundle->localizedString("VISIT_WEBSITE", "Common"), "Visit Website");
    Bundle::setPreferredLanguage("en");
}

} // namespace
