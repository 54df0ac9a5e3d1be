// Installing a preference bundle of someone else's (`velmo run --bundle`): where its files
// and its entry go, which entry it gets, and the folders it refuses, leaving the root as
// it was.

#include "hosts/device/BundleInstallation.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace bundleinstallation = device::bundleinstallation;
using foundation::Dictionary;

namespace {

// Writes small bundle folders into one temporary folder, installs them into a device root in
// another, and reads back the entries and copied files. The fixture makes its root the current
// one, because install() is given just the source folder and entries are read by device path. One
// test covers the accepted forms, the other the refused folders, whose traces are looked for after
// all of them have been tried. The text here is a property list with a single switch row, used
// wherever a Root.plist is needed.
constexpr const char* rows =
    "{items = ({cell = PSSwitchCell; label = On; key = on; defaults = lan.example;});}";

class BundleInstallationTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test runs against a root
    // without its layout.
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(root.path()));
        foundation::DeviceRoot::setCurrent(root.path());
    }
    // The current root is shared by the whole process, so the one from before the test is put
    // back.
    void TearDown() override { foundation::DeviceRoot::setCurrent(previous); }

    // A file's key may hold folders: "en.lproj/Root.strings" makes en.lproj first. The temporary
    // stream closes at the end of its statement, so the text is written out before the folder is
    // used.
    fs::path bundle(const std::string& name, std::map<std::string, std::string> files) {
        fs::path folder = sources.path() / name;
        for (const auto& [file, text] : files) {
            fs::create_directories((folder / file).parent_path());
            std::ofstream(folder / file) << text;
        }
        return folder;
    }
    Dictionary entryFile(const std::string& name) const {
        return foundation::PropertyListFile::read("/Library/PreferenceLoader/Preferences/" + name + ".plist")
            .dictionary;
    }

    testsupport::TemporaryFolder root;
    testsupport::TemporaryFolder sources;
    // Initialized when the fixture is constructed, which is before SetUp changes the current root.
    fs::path previous = foundation::DeviceRoot::current();
};

TEST_F(BundleInstallationTest, EachFormGetsItsEntry) {
    // A Root.plist and nothing else: an entry is made, with the icon when there is one.
    auto made = bundleinstallation::install(
        bundle("Plain.bundle",
               {{"Root.plist", rows}, {"icon.png", "png"}, {"en.lproj/Root.strings", "\"On\" = \"An\";"}}));
    ASSERT_TRUE(made) << made.error().message;
    // The name is the folder's without its ".bundle" ending.
    EXPECT_EQ(*made, "Plain");
    EXPECT_TRUE(fs::exists(root.path() / "Library/PreferenceBundles/Plain.bundle/en.lproj/Root.strings"));
    EXPECT_EQ(entryFile("Plain").dictionary("entry")->string("label"), "Plain");
    EXPECT_EQ(entryFile("Plain").dictionary("entry")->string("icon"), "icon.png");
    EXPECT_EQ(entryFile("Plain").dictionary("entry")->string("bundle"), "Plain");

    // entry.plist names the bundle.
    ASSERT_TRUE(bundleinstallation::install(
        bundle("folder", {{"Root.plist", rows},
                          {"entry.plist", "{entry = {bundle = Given; label = \"Given One\";};}"}})));
    // The source folder is called "folder", yet both the entry file and the bundle folder take the
    // name Given from entry.plist.
    EXPECT_EQ(entryFile("Given").dictionary("entry")->string("label"), "Given One");
    EXPECT_TRUE(fs::exists(root.path() / "Library/PreferenceBundles/Given.bundle/Root.plist"));

    // A file with an entry and the rows names the bundle after itself and keeps its rows.
    ASSERT_TRUE(bundleinstallation::install(bundle(
        "loader", {{"Tweak.plist",
                    "{entry = {label = Tweak; cell = PSLinkCell;}; items = ({cell = PSGroupCell;});}"}})));
    // The entry had no bundle key. It gets one from the file name Tweak.plist, not from the source
    // folder "loader".
    EXPECT_EQ(entryFile("Tweak").dictionary("entry")->string("bundle"), "Tweak");
    EXPECT_TRUE(entryFile("Tweak").array("items"));
}

TEST_F(BundleInstallationTest, RefusesAnythingButSpecifiersStringsAndPictures) {
    fs::path linked = bundle("Linked", {{"Root.plist", rows}});
    // The name ends in .plist like an accepted file, so it is the link itself that has to be
    // refused.
    fs::create_symlink("/etc/passwd", linked / "passwd.plist");
    // The refused cases are a program file, a library, a link, strings without any rows, the name
    // VelmoPrefs, and a folder that does not exist. The ELF bytes are written as two literals
    // because the E would otherwise be read as another digit of the hex escape.
    const std::vector<fs::path> refused = {
        bundle("Coded", {{"Root.plist", rows},
                         {"Coded", "\x7f"
                                   "ELF"}}),
        bundle("Library", {{"Root.plist", rows}, {"Tweak.dylib", "code"}}),
        linked,
        bundle("Empty", {{"en.lproj/Root.strings", ""}}),
        bundle("VelmoPrefs", {{"Root.plist", rows}}),
        sources.path() / "missing",
    };
    for (const fs::path& folder : refused) {
        auto installed = bundleinstallation::install(folder);
        ASSERT_FALSE(installed) << folder;
        // The message has to mention the option, so that the user can tell which argument was
        // refused.
        EXPECT_NE(installed.error().message.find("--bundle"), std::string::npos) << installed.error().message;
    }
    // The folder itself must be absent, so this check also relies on createLayout not making it.
    EXPECT_FALSE(fs::exists(root.path() / "Library/PreferenceLoader/Preferences")) << "no entry was written";
    const fs::path bundles = root.path() / "Library/PreferenceBundles";
    // The existence test comes first because is_empty throws for a missing path.
    EXPECT_TRUE(!fs::exists(bundles) || fs::is_empty(bundles)) << "no bundle was copied";
}

} // namespace
