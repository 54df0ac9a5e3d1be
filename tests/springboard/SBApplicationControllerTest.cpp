// SpringBoard's application list, built from the app bundles of a device root.

#include "platform/springboard/SBApplicationController.h"

#include "platform/foundation/Bundle.h"
#include "tests/springboard/DeviceRootFixture.h"
#include "tests/support/RealFixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;

namespace {

// The parts of an SBApplication that these tests compare, copied out so that whole lists can be
// checked at once. The icon path is left out and has its own fixture further down.
struct Listed {
    std::string bundlePath;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> displayName;
    // An empty optional equals only another empty optional, so a missing name and an empty name
    // count as different.
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints readable entries with it
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Listed& listed) {
    return out << listed.bundlePath << " " << listed.bundleIdentifier.value_or("(none)") << " "
               << listed.displayName.value_or("(none)");
}

// Reads the device root anew on each call, so a test can change the bundles and call it again.
std::vector<Listed> listed() {
    std::vector<Listed> result;
    for (const SBApplication& application : SBApplicationController::applicationsInDeviceRoot())
        result.push_back(
            {application.bundlePath(), application.bundleIdentifier(), application.displayName()});
    return result;
}

class ApplicationsInDeviceRoot : public DeviceRootFixture {};

// The order is that of the full path, not of installation or name: Zeta is installed first but
// comes last, because /Applications sorts before /var and A-UUID before B-UUID.
TEST_F(ApplicationsInDeviceRoot, ListsBothFoldersSortedByPathAndKeepsAppsWithoutNameOrIdentifier) {
    installApp("/var/containers/Bundle/Application/B-UUID/Zeta.app",
               Dictionary{{"CFBundleIdentifier", "com.example.zeta"}, {"CFBundleName", "Zeta"}});
    // Carries both names, so that the expected "Alpha Display" shows the display name winning over
    // CFBundleName. Zeta has only the latter and is listed by it.
    installApp("/var/containers/Bundle/Application/A-UUID/Alpha.app",
               Dictionary{{"CFBundleIdentifier", "com.example.alpha"},
                          {"CFBundleDisplayName", "Alpha Display"},
                          {"CFBundleName", "Alpha"}});
    installApp("/Applications/Nameless.app", Dictionary{{"CFBundleIdentifier", "com.example.nameless"}});
    installApp("/Applications/Anonymous.app", Dictionary{{"CFBundleDisplayName", "Anonymous"}});
    // Has a valid Info.plist but no .app ending, so it must be missing from the result.
    installApp("/Applications/NotABundle", Dictionary{{"CFBundleIdentifier", "com.example.folder"}});

    EXPECT_EQ(
        listed(),
        (std::vector<Listed>{
            {"/Applications/Anonymous.app", std::nullopt, "Anonymous"},
            {"/Applications/Nameless.app", "com.example.nameless", std::nullopt},
            {"/var/containers/Bundle/Application/A-UUID/Alpha.app", "com.example.alpha", "Alpha Display"},
            {"/var/containers/Bundle/Application/B-UUID/Zeta.app", "com.example.zeta", "Zeta"},
        }));
}

TEST_F(ApplicationsInDeviceRoot, SkipsMalformedInfoPlistsWithoutStopping) {
    installApp("com.example.good", "Good");
    writeFile("/Applications/Garbage.app/Info.plist", "this is not a property list");
    writeFile("/Applications/ArrayRoot.app/Info.plist",
              "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
    // A bundle folder with no Info.plist at all is passed over like one that cannot be parsed.
    std::filesystem::create_directories(hostPath("/Applications/NoInfo.app"));
    // A numeric identifier with no name beside it drops the entry, whereas Anonymous.app in the
    // test above has a display name and no identifier and stays listed.
    installApp("/Applications/NumberIdentifier.app", Dictionary{{"CFBundleIdentifier", 42}});
    // The icon keys all have the wrong type, which must not cost the app its place in the list,
    // since its identifier and name are sound.
    installApp("/Applications/BadIcons.app", Dictionary{{"CFBundleIdentifier", "com.example.badicons"},
                                                        {"CFBundleName", "Bad Icons"},
                                                        {"CFBundleIcons", "not a dictionary"},
                                                        {"CFBundleIconFiles", Array{7, Dictionary{}}},
                                                        {"CFBundleIconFile", true}});

    // Capitals sort before small letters, so BadIcons.app precedes com.example.good.app.
    EXPECT_EQ(listed(), (std::vector<Listed>{
                            {"/Applications/BadIcons.app", "com.example.badicons", "Bad Icons"},
                            {"/Applications/com.example.good.app", "com.example.good", "Good"},
                        }));
}

// The name the home screen shows: InfoPlist.strings of the device's language (else
// English) laid over the Info.plist, display name before name; a name of another type
// than text counts as missing, so the app stays listed.
TEST_F(ApplicationsInDeviceRoot, NamesComeFromTheLocalisedInfoThenTheInfoPlistAndWrongTypesAreSkipped) {
    struct Case {
        const char* what;
        Dictionary info;
        std::vector<std::pair<std::string, std::string>> localized; // language folder, table text
        std::string language;
        std::optional<std::string> name;
    };
    // The start of a line in a .strings table. Each case appends the value and the closing quote
    // and semicolon, as in "CFBundleDisplayName" = "Mail (en)";.
    const std::string displayName = "\"CFBundleDisplayName\" = \"";
    // The key decides before the source does. In the "Shown" case the table offers only
    // CFBundleName, so the Info.plist's display name wins over it; once that display name is the
    // number 7 it counts as missing, and the localised name is used.
    const std::vector<Case> cases{
        {"a display name that is no text",
         {{"CFBundleDisplayName", Array{"x"}}, {"CFBundleName", "Plain"}},
         {},
         "en",
         "Plain"},
        {"both names of the wrong type",
         {{"CFBundleDisplayName", 7}, {"CFBundleName", foundation::Data{{1, 2}}}},
         {},
         "en",
         std::nullopt},
        {"the name alone, of the wrong type", {{"CFBundleName", Dictionary{}}}, {}, "en", std::nullopt},
        {"the device's language",
         {{"CFBundleDisplayName", "Mail"}},
         {{"en.lproj", displayName + "Mail (en)\";"}, {"zh-Hans.lproj", displayName + "邮件\";"}},
         "zh-Hans",
         "邮件"},
        {"an old folder name of the language",
         {{"CFBundleDisplayName", "Mail"}},
         {{"zh_CN.lproj", displayName + "邮件\";"}},
         "zh-Hans",
         "邮件"},
        {"English when the language has no table",
         {{"CFBundleDisplayName", "Mail"}},
         {{"en.lproj", displayName + "Mail (en)\";"}},
         "zh-Hans",
         "Mail (en)"},
        {"a localised name under the Info.plist's display name",
         {{"CFBundleDisplayName", "Shown"}},
         {{"en.lproj", "\"CFBundleName\" = \"Localised name\";"}},
         "en",
         "Shown"},
        {"a localised name for a wrong-typed display name",
         {{"CFBundleDisplayName", 7}},
         {{"en.lproj", "\"CFBundleName\" = \"Localised name\";"}},
         "en",
         "Localised name"},
        {"a table in the binary form",
         {{"CFBundleName", "Calendar"}},
         {{"zh-Hans.lproj",
           foundation::PropertyList::serializeBinary(Dictionary{{"CFBundleDisplayName", "日历"}})}},
         "zh-Hans",
         "日历"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case installs the same bundle path, so the language folders of the case before have
        // to go. Otherwise an old zh-Hans table could supply the name in a case that expects
        // English.
        std::filesystem::remove_all(hostPath("/Applications"));
        Dictionary info = test.info;
        // Set on a copy of the case's dictionary, so the table above only has to state the keys
        // that matter to the name.
        info.set("CFBundleIdentifier", "com.example.named");
        installApp("/Applications/Named.app", info);
        for (const auto& [folder, table] : test.localized)
            writeFile("/Applications/Named.app/" + folder + "/InfoPlist.strings", table);
        // The language applies to the whole process. The list is read while it is set, and it goes
        // back to "en" before the check, so neither the next case nor another test inherits it.
        foundation::Bundle::setPreferredLanguage(test.language);
        std::vector<Listed> found = listed();
        foundation::Bundle::setPreferredLanguage("en");
        EXPECT_EQ(found, (std::vector<Listed>{{"/Applications/Named.app", "com.example.named", test.name}}));
    }
}

TEST_F(ApplicationsInDeviceRoot, AnEmptyDeviceHasNoApplications) {
    // Removes the folder itself and not just its contents, so a missing folder has to give an
    // empty list and not an error.
    std::filesystem::remove_all(hostPath("/Applications"));
    EXPECT_TRUE(SBApplicationController::applicationsInDeviceRoot().empty());
}

class ApplicationIcons : public DeviceRootFixture {
protected:
    // An icon file whose size tells which one was chosen.
    void writeIcon(const std::string& devicePath, std::size_t size) const {
        // The bytes are no real picture, so the choice between icons can rest only on names and
        // file sizes, not on decoded pixels.
        writeFile(devicePath, std::string(size, 'x'));
    }

    // Rewrites the Info.plist of the one bundle and leaves icon files already written in place, so
    // a test can try several declarations on the same files. The result is empty both when no app
    // is listed and when the app has no icon.
    std::optional<std::string> iconOf(const Dictionary& info) const {
        installApp(bundle, info);
        std::vector<SBApplication> applications = SBApplicationController::applicationsInDeviceRoot();
        return applications.empty() ? std::nullopt : applications.front().iconPath();
    }

    const std::string bundle = "/Applications/Icons.app";
};

// The declared names carry neither scale nor extension, so AppIcon60x60 has to be matched to its
// @2x and @3x files. Of the declared files, with 100, 300 and 500 bytes, the largest wins, and the
// undeclared 900 bytes do not count.
TEST_F(ApplicationIcons, TheLargestDeclaredFileWinsWithScaleVariants) {
    writeIcon(bundle + "/AppIcon29x29@2x.png", 100);
    writeIcon(bundle + "/AppIcon60x60@2x.png", 300);
    writeIcon(bundle + "/AppIcon60x60@3x.png", 500);
    writeIcon(bundle + "/Icon-huge.png", 900); // not declared, so only a fallback
    Dictionary primary{{"CFBundleIconFiles", Array{"AppIcon29x29", "AppIcon60x60"}}};
    EXPECT_EQ(iconOf(Dictionary{{"CFBundleIcons", Dictionary{{"CFBundlePrimaryIcon", primary}}}}),
              bundle + "/AppIcon60x60@3x.png");
}

TEST_F(ApplicationIcons, OlderKeysNameFilesWithTheirExtension) {
    writeIcon(bundle + "/icon.png", 100);
    writeIcon(bundle + "/icon-large.png", 200);
    EXPECT_EQ(iconOf(Dictionary{{"CFBundleIconFiles", Array{"icon-large.png"}}}), bundle + "/icon-large.png");
    // icon-large.png is still there and twice as big, but it is no longer declared, so the smaller
    // declared file is the right answer.
    EXPECT_EQ(iconOf(Dictionary{{"CFBundleIconFile", "icon.png"}}), bundle + "/icon.png");
}

// The declared file does not exist, so the usual names are tried and the larger of the two matches
// wins, 200 bytes against 100. Default.png is bigger than both but is not a usual icon name.
TEST_F(ApplicationIcons, FallsBackToUsualFileNamesWhenNothingDeclaredExists) {
    writeIcon(bundle + "/AppIcon40x40.png", 100);
    writeIcon(bundle + "/Icon@2x.png", 200);
    writeIcon(bundle + "/Default.png", 999);
    EXPECT_EQ(iconOf(Dictionary{{"CFBundleIconFile", "Missing"}}), bundle + "/Icon@2x.png");
}

// Seen from the bundle, ../Elsewhere.png leads to a file that does exist, so the empty result
// comes from refusing the name and not from a missing file.
TEST_F(ApplicationIcons, NamesThatLeaveTheBundleAreNeverUsed) {
    writeIcon("/Applications/Elsewhere.png", 100);
    writeIcon("/secret.png", 100);
    EXPECT_EQ(iconOf(Dictionary{{"CFBundleIconFiles", Array{"../Elsewhere.png", "/secret.png"}}}),
              std::nullopt);
}

class RealInfoPlists : public DeviceRootFixture {
protected:
    void SetUp() override {
        VELMO_REQUIRE_REAL_FIXTURES();
        // This SetUp overrides the base one, so the base has to be called by hand. Without it
        // there would be no layout and no current device root to install into.
        DeviceRootFixture::SetUp();
    }

    // Copies the fixture byte for byte instead of writing it through PropertyListFile, so the
    // reader meets the file's own encoding, XML or binary. The folder is made first because
    // copy_file does not create it.
    void installRealApp(const std::string& name, const std::string& fixture) const {
        std::filesystem::path bundle = hostPath("/Applications/" + name + ".app");
        std::filesystem::create_directories(bundle);
        std::filesystem::copy_file(testsupport::realFixturesFolder() / fixture, bundle / "Info.plist");
    }
};

TEST_F(RealInfoPlists, ReadsXmlAndBinaryInfoPlistsOfRealApps) {
    installRealApp("TrollSpeed", "infoplist-trollspeed-app-xml.plist");
    installRealApp("TableSearch", "infoplist-idb-tablesearch-binary.plist");
    installRealApp("iOSAppFixture", "infoplist-idb-iosappfixture-binary.plist");
    // Sorted by path with capitals first, so iOSAppFixture comes last although i precedes T in the
    // alphabet.
    EXPECT_EQ(
        listed(),
        (std::vector<Listed>{
            {"/Applications/TableSearch.app", "com.example.apple-samplecode.TableSearch", "TableSearch"},
            {"/Applications/TrollSpeed.app", "ch.xxtou.hudapp", "TrollSpeed"},
            {"/Applications/iOSAppFixture.app", "com.facebook.iOSAppFixture", "iOSAppFixture"},
        }));
}

} // namespace
