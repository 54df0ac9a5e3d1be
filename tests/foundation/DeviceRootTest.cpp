/*
 * Checks how device paths are mapped into a host folder that plays the part of "/", and how that
 * folder is chosen and laid out. The fixture creates a layout in a temporary folder, makes it the
 * current root and adds links that would lead out of it if the host followed them. Resolution is
 * then compared with paths below that root. Further tests cover a layout made over unfriendly
 * links, the environment variables behind the default folder, and the checks on domains and file
 * names.
 */
#include "platform/foundation/DeviceRoot.h"

#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

class DeviceRootResolution : public ::testing::Test {
protected:
    // The layout comes first because create_symlink makes no parent folders, and most links here
    // go below var/mobile.
    void SetUp() override {
        ASSERT_TRUE(DeviceRoot::createLayout(root()).ok());
        DeviceRoot::setCurrent(root());
        link("/Library/PreferenceBundles", "var/mobile/Library/bundles");
        // This climbs more levels than var/mobile is deep. Climbing has to stop at the device
        // root, so "climb/hosts" ends at etc/hosts inside it.
        link("../../../../../../../etc", "var/mobile/climb");
        link("/etc/passwd", "var/mobile/passwd");
        fs::create_directories(root() / "loop");
        // The two links point at each other, so following them never ends and resolve has to give
        // up with nullopt.
        link("b", "loop/a");
        link("a", "loop/b");
    }
    void TearDown() override { DeviceRoot::setCurrent(previous_); }

    const fs::path& root() const { return folder_.path(); }
    void link(const char* target, const char* at) { fs::create_symlink(target, root() / at); }

private:
    testsupport::TemporaryFolder folder_;
    // Read while the fixture is constructed, before SetUp changes the root, so it holds the value
    // to put back.
    fs::path previous_ = DeviceRoot::current();
};

struct ResolutionCase {
    const char* devicePath;
    std::optional<const char*> expected; // relative to the root; nullopt: refused
};

TEST_F(DeviceRootResolution, ResolvesLinksAsIfTheRootWereSlash) {
    // The bundles case passes two links: /User leads to /var/mobile, then Library/bundles leads to
    // /Library/PreferenceBundles. Targets need not exist: "not-yet" is missing, and the ".." after
    // it simply cancels it. A path without a leading slash is refused.
    const ResolutionCase cases[] = {
        {"/var/mobile/Library/Preferences/x.plist", "var/mobile/Library/Preferences/x.plist"},
        {"/User/Library/Preferences/x.plist", "var/mobile/Library/Preferences/x.plist"},
        {"/User/Library/bundles/VelmoPrefs.bundle/Info.plist",
         "Library/PreferenceBundles/VelmoPrefs.bundle/Info.plist"},
        {"/var/mobile/climb/hosts", "etc/hosts"},
        {"/var/mobile/passwd", "etc/passwd"},
        {"/../../etc/passwd", "etc/passwd"},
        {"/var/mobile/not-yet/../Library//./Preferences", "var/mobile/Library/Preferences"},
        {"/", ""},
        {"/loop/a", std::nullopt},
        {"/loop/b/file", std::nullopt},
        {"var/mobile", std::nullopt},
        {"", std::nullopt},
    };
    for (const ResolutionCase& test : cases) {
        SCOPED_TRACE(test.devicePath);
        std::optional<fs::path> resolved = DeviceRoot::resolve(test.devicePath);
        if (!test.expected) {
            // The streamed part runs only when the expectation fails, that is when resolved holds
            // a value, so the dereference is valid.
            EXPECT_FALSE(resolved) << *resolved;
            continue;
        }
        ASSERT_TRUE(resolved);
        // The double star reads the first character of the expected text, which is zero for an
        // empty text. Appending an empty path to root() would add a trailing slash and compare
        // unequal to root().
        EXPECT_EQ(*resolved, **test.expected ? root() / *test.expected : root());
    }
}

TEST_F(DeviceRootResolution, TreatsAMissingUserLinkAsTheStandardOne) {
    fs::remove(root() / "User");
    EXPECT_EQ(DeviceRoot::resolve("/User/Library/Preferences/x.plist"),
              root() / "var/mobile/Library/Preferences/x.plist");
}

TEST_F(DeviceRootResolution, LayoutHasTheStandardFoldersAndAnAbsoluteUserLink) {
    for (const char* folder :
         {"var/mobile/Library/Preferences", "Library/PreferenceBundles",
          "Library/MobileSubstrate/DynamicLibraries", "Applications", "usr/bin", "usr/lib"})
        EXPECT_TRUE(fs::is_directory(root() / folder)) << folder;
    EXPECT_TRUE(fs::is_symlink(root() / "User"));
    // read_symlink returns the text of the link without following it. The target is a device path,
    // which the host itself would look up from its own "/".
    EXPECT_EQ(fs::read_symlink(root() / "User"), "/var/mobile");
    EXPECT_TRUE(DeviceRoot::createLayout(root()).ok()) << "a second layout keeps what exists";
}

// A hostile root whose folders are links out of it still gets its layout inside.
TEST(DeviceRootLayout, MakesNoFolderOutsideTheRoot) {
    testsupport::TemporaryFolder base;
    const fs::path root = base.path() / "root", outside = base.path() / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    // As a device path this target starts at the root, so var/mobile/Library/Preferences lands at
    // the root plus the whole path of "outside", with mobile/Library/Preferences below it. That is
    // why the expected list uses relative_path(), which drops the leading slash.
    fs::create_symlink(outside, root / "var");
    // Climbing stops at the root, so Library becomes the root itself and PreferenceBundles appears
    // at its top.
    fs::create_symlink("../../../..", root / "Library");
    fs::create_symlink(outside / "user", root / "User");

    ASSERT_TRUE(DeviceRoot::createLayout(root).ok());
    EXPECT_TRUE(fs::is_empty(outside));
    const fs::path expected[] = {outside.relative_path() / "mobile/Library/Preferences", "PreferenceBundles",
                                 "MobileSubstrate", "usr/bin"};
    for (const fs::path& folder : expected)
        EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
}

// Sets environment variables for one scope and puts the old values back.
class EnvironmentOverride {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string because a later setenv may invalidate the pointer
        // from getenv. A null value removes the variable.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentOverride() {
        // Goes backwards so that a name set twice ends with its first saved value, the one from
        // before this scope.
        for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
            if (entry->second)
                ::setenv(entry->first.c_str(), entry->second->c_str(), 1);
            else
                ::unsetenv(entry->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DeviceRoot, DefaultFolderPrefersVelmoRootThenXdgDataHomeThenHome) {
    struct Case {
        const char* velmoRoot;
        const char* dataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/devices/one", "/data", "/devices/one"},
        {nullptr, "/data", "/data/velmo/device"},
        {"", "/data", "/data/velmo/device"},
        {nullptr, nullptr, "/home/someone/.local/share/velmo/device"},
        {nullptr, "relative/data", "/home/someone/.local/share/velmo/device"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.expected);
        // Made anew for each case, so one case's variables are undone before the next. Setting all
        // three names keeps the machine's own environment out of the result.
        EnvironmentOverride environment;
        environment.set("VELMO_ROOT", test.velmoRoot);
        environment.set("XDG_DATA_HOME", test.dataHome);
        environment.set("HOME", "/home/someone");
        EXPECT_EQ(DeviceRoot::defaultFolder(), test.expected);
    }
}

TEST(DeviceRoot, DomainsAreReverseDnsWithoutPathParts) {
    for (const char* valid : {"lan.kavor.velmo.prefs", "com.apple.UIKit", "a_b-c.d1", "velmo"})
        EXPECT_TRUE(DeviceRoot::isValidDomain(valid)) << valid;
    // The length 3 keeps the zero byte inside the string. Without it the text would end at "a",
    // which is no test of that byte.
    const std::string invalid[] = {
        "",
        "..",
        "../etc/passwd",
        "a/b",
        "a..b",
        ".a",
        "a.",
        "a b",
        std::string("a\0b", 3),
        std::string(201, 'a'),
    };
    for (const std::string& domain : invalid)
        EXPECT_FALSE(DeviceRoot::isValidDomain(domain)) << domain;
}

TEST(DeviceRoot, PlainFileNamesAreOneComponent) {
    // Only the exact names "." and ".." are special, so "..hidden" is an ordinary name.
    for (const char* valid : {"icon.png", "Root.strings", "..hidden", "a b"})
        EXPECT_TRUE(DeviceRoot::isPlainFileName(valid)) << valid;
    const std::string invalid[] = {
        "", ".", "..", "a/b", "/a", "../a", std::string("a\0b", 3), std::string(256, 'a')};
    for (const std::string& name : invalid)
        EXPECT_FALSE(DeviceRoot::isPlainFileName(name)) << name;
}

} // namespace
