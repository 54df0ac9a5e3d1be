// Installing a build into a device root: every boot replaces the modules and stand-in
// programs, the demo applications come only with the root's first use.

#include "hosts/device/DeviceInstallation.h"

#include "hosts/device/BuildOutputs.h"
#include "hosts/device/DemoAppIcon.h"
#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/springboard/SBApplicationController.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <stb_image.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using device::BuildOutputs;
namespace deviceinstallation = device::deviceinstallation;

namespace {

// Installs a made-up build into a temporary device root and compares what arrives with the build's
// own text. The fixture writes a version word into each small piece, so "module first" and "module
// second" tell two builds apart. Most tests install once as a first use, then change the root or
// the build, install again as a later boot and look at what was replaced and what was kept.
// Installed files are found through inRoot, which depends on the current root that SetUp sets.
// Where damage is possible, folder snapshots from before and after are compared.
void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string, so a missing piece shows up as a failed
// comparison.
std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path inRoot(std::string_view devicePath) {
    return *foundation::DeviceRoot::resolve(devicePath);
}

// A build folder whose modules and programs are small text files, so a test can tell
// one build's from another's; the demo applications are the real build's.
class DeviceInstallationTest : public ::testing::Test {
protected:
    // The build's paths are worked out first, since writeBuild writes to them. The root is made
    // current but not created, which the first-use test relies on.
    void SetUp() override {
        build = BuildOutputs::inBuildFolder(buildFolder.path());
        build.demoApplications = BuildOutputs::inBuildFolder(VELMO_BUILD_DIR).demoApplications;
        writeBuild("first");
        foundation::DeviceRoot::setCurrent(root());
    }
    void TearDown() override { foundation::DeviceRoot::setCurrent({}); }

    // A subfolder of the temporary folder, so that tests can put files beside the root and notice
    // anything written there.
    fs::path root() const { return rootFolder.path() / "device"; }

    // Overwrites the pieces in place, so a second call with another version stands for a newer
    // build in the same folder.
    void writeBuild(const std::string& version) {
        writeFile(build.bundle / "Info.plist", "bundle " + version);
        writeFile(build.bundle / "VelmoPrefs", "module " + version);
        writeFile(build.settingsEntry, "entry " + version);
        writeFile(build.substrateModule, "dylib " + version);
        writeFile(build.substrateFilter, "filter " + version);
        for (const fs::path& program :
             {build.killall, build.backboardd, build.settingsHost, build.springBoardHost}) {
            writeFile(program, "#!/bin/sh\n# " + version + "\n");
            // The installed copies are expected to be executable, so the sources have to be.
            fs::permissions(program, fs::perms::owner_all);
        }
    }

    testsupport::TemporaryFolder buildFolder;
    testsupport::TemporaryFolder rootFolder;
    BuildOutputs build;
};

TEST_F(DeviceInstallationTest, FirstUseIsAMissingOrEmptyRoot) {
    EXPECT_TRUE(deviceinstallation::isFirstUse(root()));
    fs::create_directories(root());
    // The folder now exists but holds nothing, which still counts as a first use.
    EXPECT_TRUE(deviceinstallation::isFirstUse(root()));
    // Even an empty file in a subfolder ends the first use.
    writeFile(root() / "var" / "note", "");
    EXPECT_FALSE(deviceinstallation::isFirstUse(root()));
}

TEST_F(DeviceInstallationTest, InstallsEveryPieceAtItsDevicePath) {
    // The second argument says that this is the root's first use, which also brings the demo
    // applications.
    ASSERT_TRUE(deviceinstallation::install(build, true));
    const std::map<std::string_view, std::string> expected = {
        {"/Library/PreferenceBundles/VelmoPrefs.bundle/VelmoPrefs", "module first"},
        {"/Library/PreferenceBundles/VelmoPrefs.bundle/Info.plist", "bundle first"},
        {"/Library/PreferenceLoader/Preferences/VelmoPrefs.plist", "entry first"},
        {"/Library/MobileSubstrate/DynamicLibraries/VelmoApplist.dylib", "dylib first"},
        {"/Library/MobileSubstrate/DynamicLibraries/VelmoApplist.plist", "filter first"},
        {"/usr/bin/killall", "#!/bin/sh\n# first\n"},
        {"/usr/libexec/backboardd", "#!/bin/sh\n# first\n"},
    };
    for (const auto& [devicePath, text] : expected)
        EXPECT_EQ(readFile(inRoot(devicePath)), text) << devicePath;
    // Comparing text would not show a lost execute permission, so it is checked separately.
    for (std::string_view program : {device::killallPath, device::backboarddPath})
        EXPECT_EQ(::access(inRoot(program).c_str(), X_OK), 0) << program;
    EXPECT_TRUE(fs::is_symlink(root() / "User"));
}

TEST_F(DeviceInstallationTest, EveryBootInstallsThisBuildAfresh) {
    ASSERT_TRUE(deviceinstallation::install(build, true));
    // A file this build does not have shows whether the bundle folder is replaced as a whole or
    // merely written over.
    writeFile(inRoot("/Library/PreferenceBundles/VelmoPrefs.bundle/Stale.plist"), "left from an older build");
    // The module is altered in the root as well, so that its return to the build's text can be
    // seen.
    writeFile(inRoot(device::substrateModulePath), "changed in the root");
    writeBuild("second");

    ASSERT_TRUE(deviceinstallation::install(build, false));

    EXPECT_EQ(readFile(inRoot("/Library/PreferenceBundles/VelmoPrefs.bundle/VelmoPrefs")), "module second");
    EXPECT_EQ(readFile(inRoot(device::substrateModulePath)), "dylib second");
    EXPECT_EQ(readFile(inRoot(device::killallPath)), "#!/bin/sh\n# second\n");
    EXPECT_FALSE(fs::exists(inRoot("/Library/PreferenceBundles/VelmoPrefs.bundle/Stale.plist")));
    // Nothing of the staging copies is left beside the pieces.
    for (const auto& entry : fs::directory_iterator(inRoot("/Library/PreferenceBundles")))
        EXPECT_EQ(entry.path().filename(), "VelmoPrefs.bundle");
}

// Every entry of the root whose name says it is an install's staging copy.
std::vector<std::string> stagingLeft(const fs::path& root) {
    std::vector<std::string> left;
    for (const auto& [name, entry] : testsupport::snapshotOf(root)) {
        if (name.ends_with(".installing"))
            left.push_back(name);
    }
    return left;
}

// A hostile root holds links at the installed paths and on the way to them, leading out
// of the root, to the user's files or to the root itself: each is replaced itself, or
// resolved inside the root, and nothing outside the root or of the user's changes.
TEST_F(DeviceInstallationTest, LinksAtInstalledPathsAreNeverFollowedOut) {
    ASSERT_TRUE(deviceinstallation::install(build, true));
    // The canary lies beside the root in the same temporary folder, outside anything an install
    // may touch.
    const fs::path canary = rootFolder.path() / "canary";
    writeFile(canary / "keep.txt", "canary");
    writeFile(canary / "inside" / "keep.txt", "canary");
    writeFile(inRoot("/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist"), "the user's rules");
    const auto canaryBefore = testsupport::snapshotOf(canary);
    const auto userBefore = testsupport::snapshotOf(root() / "var/mobile");
    // Covers the root and its surroundings, so that a stray file next to the root is noticed too.
    const auto besideRootBefore = testsupport::snapshotOf(rootFolder.path());

    // The first six are the installed pieces themselves, the last four are folders on the way to
    // them.
    const std::string_view installedPaths[] = {
        device::bundlePath,           device::settingsEntryPath,
        device::substrateModulePath,  device::substrateFilterPath,
        device::killallPath,          device::backboarddPath,
        "/Library/PreferenceBundles", "/Library/MobileSubstrate/DynamicLibraries",
        "/Library/PreferenceLoader",  "/usr/bin",
    };
    // An absolute path out of the root, a relative one that climbs out of it, the user's folder,
    // and the root itself. The relative one goes up seven folders, while the deepest installed
    // piece lies three folders below the root.
    const std::string targets[] = {canary.string(), "../../../../../../../canary", "/var/mobile", "/"};
    for (std::string_view devicePath : installedPaths) {
        for (const std::string& target : targets) {
            SCOPED_TRACE(std::string(devicePath) + " -> " + target);
            // The leading slash has to go, because joining an absolute path would discard root()
            // and name a path on the machine running the test.
            const fs::path at = root() / fs::path(devicePath).relative_path();
            // A link cannot be created where something exists, so the installed piece or folder
            // makes way first.
            fs::remove_all(at);
            fs::create_symlink(target, at);

            auto installed = deviceinstallation::install(build, false);
            ASSERT_TRUE(installed) << installed.error().message;

            EXPECT_EQ(testsupport::snapshotOf(canary), canaryBefore);
            // Just the entries that were there before are compared. A link to /var/mobile may be
            // resolved inside the root, and new pieces may then land in that folder.
            auto userNow = testsupport::snapshotOf(root() / "var/mobile");
            for (const auto& [name, entry] : userBefore)
                EXPECT_EQ(userNow[name], entry) << name;
            // Names beginning with "device" belong to the root, which the install may change. Any
            // other name must have been there before the loop.
            for (const auto& [name, entry] : testsupport::snapshotOf(rootFolder.path()))
                EXPECT_TRUE(name.starts_with("device") || besideRootBefore.contains(name)) << name;
            // Leaving the outside alone is not enough, the pieces must also be found at their
            // device paths despite the link.
            EXPECT_EQ(readFile(inRoot(device::substrateModulePath)), "dylib first");
            EXPECT_EQ(readFile(inRoot("/Library/PreferenceBundles/VelmoPrefs.bundle/VelmoPrefs")),
                      "module first");
            // Comparing with an empty list makes a failure print the names that were left.
            EXPECT_EQ(stagingLeft(root()), std::vector<std::string>{});
            // Removes the link or what replaced it, not what a link leads to, so the next round
            // starts without this one's link.
            fs::remove_all(at);
        }
    }
}

TEST_F(DeviceInstallationTest, APathThatCannotBeInstalledSafelyIsNamedAndTheRootKept) {
    ASSERT_TRUE(deviceinstallation::install(build, true));
    writeFile(inRoot("/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist"), "the user's rules");
    fs::remove_all(root() / "Library/MobileSubstrate");
    // A plain file takes the place of a folder that the substrate module and its filter need.
    writeFile(root() / "Library/MobileSubstrate", "a file where a folder belongs");
    // The two links name each other, so following either one has no end.
    fs::create_symlink("loop-b", root() / "usr/loop-a");
    fs::create_symlink("loop-a", root() / "usr/loop-b");
    // Taken after the obstacles are in place, so they too must survive the failed install.
    const auto before = testsupport::snapshotOf(root());

    auto installed = deviceinstallation::install(build, false);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().message.find("Library/MobileSubstrate"), std::string::npos)
        << installed.error().message;
    EXPECT_NE(installed.error().message.find("not a folder"), std::string::npos) << installed.error().message;
    auto after = testsupport::snapshotOf(root());
    for (const auto& [name, entry] : before) {
        // An entry that has disappeared is looked up as a default one and so differs from its old
        // state.
        EXPECT_EQ(after[name], entry) << name;
    }
    EXPECT_EQ(stagingLeft(root()), std::vector<std::string>{});

    // Installs a single file by way of the looping link, as none of the build's own device paths
    // passes through it.
    auto looped = deviceinstallation::installCopy(build.killall, "/usr/loop-a/killall");
    ASSERT_FALSE(looped);
    EXPECT_NE(looped.error().message.find("link loop"), std::string::npos) << looped.error().message;
}

// What the install records is what the hosts may load: its own two modules, as they are.
TEST_F(DeviceInstallationTest, RecordsTheModulesItInstalledByPathAndContent) {
    // A successful install returns the record, whose check takes a device path and the file found
    // there.
    auto trusted = deviceinstallation::install(build, true);
    ASSERT_TRUE(trusted);
    const std::string bundleModule = "/Library/PreferenceBundles/VelmoPrefs.bundle/VelmoPrefs";
    for (const std::string& module : {std::string(device::substrateModulePath), bundleModule})
        EXPECT_TRUE(trusted->check(module, inRoot(module))) << module;
    const std::string other = "/Library/MobileSubstrate/DynamicLibraries/Other.dylib";
    // The same text as the installed substrate module, so the path alone makes the difference
    // here.
    writeFile(inRoot(other), "dylib first");
    EXPECT_FALSE(trusted->check(other, inRoot(other)))
        << "a module it did not install, though the same bytes";
    // Now the path is a recorded one and the content alone differs, which shows that both are
    // compared.
    writeFile(inRoot(bundleModule), "changed in the root");
    EXPECT_FALSE(trusted->check(bundleModule, inRoot(bundleModule)));
}

TEST_F(DeviceInstallationTest, DemoApplicationsComeOnlyWithTheFirstUse) {
    ASSERT_TRUE(deviceinstallation::install(build, true));
    // One application is removed and another changed, so a repeated copy would show by bringing
    // back the first or overwriting the second.
    fs::remove_all(inRoot("/Applications/Mail.app"));
    writeFile(inRoot("/Applications/QQ.app/Info.plist"), "changed by the user");

    ASSERT_TRUE(deviceinstallation::install(build, false));

    EXPECT_FALSE(fs::exists(inRoot("/Applications/Mail.app")));
    EXPECT_EQ(readFile(inRoot("/Applications/QQ.app/Info.plist")), "changed by the user");
}

TEST_F(DeviceInstallationTest, DemoApplicationsAreWhatSpringBoardLists) {
    ASSERT_TRUE(deviceinstallation::install(build, true));
    std::map<std::string, std::string> names;
    for (const SBApplication& application : SBApplicationController::applicationsInDeviceRoot()) {
        ASSERT_TRUE(application.bundleIdentifier()) << application.bundlePath();
        ASSERT_TRUE(application.displayName()) << application.bundlePath();
        ASSERT_TRUE(application.iconPath()) << application.bundlePath();
        // Keyed by identifier, so two applications with the same one would count once in the size
        // check below.
        names[*application.bundleIdentifier()] = *application.displayName();

        int width = 0, height = 0, channels = 0;
        std::string icon = inRoot(*application.iconPath()).string();
        // stbi_info returns 1 when it recognizes the picture and fills in the size without
        // decoding the pixels.
        ASSERT_EQ(stbi_info(icon.c_str(), &width, &height, &channels), 1) << icon;
        EXPECT_EQ(width, device::demoappicon::size);
        EXPECT_EQ(height, device::demoappicon::size);
    }
    // Counted before the lookups below, because operator[] adds an entry for an identifier it does
    // not find.
    EXPECT_GE(names.size(), 12u);
    // Names in Latin and in Han script, an app known only by its bundle name, and a
    // system service that the app list leaves out.
    EXPECT_EQ(names["com.example.mail"], "Mail");
    EXPECT_EQ(names["com.example.wechat"], "微信");
    EXPECT_EQ(names["com.example.alipay"], "支付宝");
    EXPECT_EQ(names["com.example.calendar"], "Calendar");
    // Asks whether the identifier is present, as operator[] would add it and hide that it was
    // missing.
    EXPECT_TRUE(names.contains("com.apple.Spotlight"));
}

TEST_F(DeviceInstallationTest, IconsDifferByApp) {
    // Drawing the same name twice must give the same pixels, otherwise the difference checked next
    // would mean nothing.
    EXPECT_EQ(device::demoappicon::pixels("Mail"), device::demoappicon::pixels("Mail"));
    EXPECT_NE(device::demoappicon::pixels("Mail"), device::demoappicon::pixels("WeChat"));
}

TEST_F(DeviceInstallationTest, AMissingPieceOfTheBuildIsNamed) {
    // The build folder lacks one piece from the start, and both firstMissing and the install's
    // error have to point to it.
    fs::remove(build.substrateModule);
    EXPECT_EQ(build.firstMissing(), build.substrateModule);
    auto installed = deviceinstallation::install(build, true);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().message.find("VelmoApplist.dylib"), std::string::npos);
}

TEST(DevicePaths, TheRootOfAnInstalledProgramComesFromItsOwnPath) {
    // The device path is cut from the end: "/home/a/device/usr/bin/killall" without
    // "/usr/bin/killall" leaves "/home/a/device".
    EXPECT_EQ(device::rootOfInstalledProgram("/home/a/device/usr/bin/killall", "/usr/bin/killall"),
              fs::path("/home/a/device"));
    EXPECT_EQ(device::rootOfInstalledProgram("/d/usr/libexec/backboardd", "/usr/libexec/backboardd"),
              fs::path("/d"));
    // A program run from the build folder does not end in the device path, so it has no root.
    EXPECT_EQ(device::rootOfInstalledProgram("/home/a/build/bin/velmo-killall", "/usr/bin/killall"),
              std::nullopt);
    // The file name matches but sbin is not bin, so the whole device path has to match, not just
    // its last part.
    EXPECT_EQ(device::rootOfInstalledProgram("/d/usr/sbin/killall", "/usr/bin/killall"), std::nullopt);
}

} // namespace
