// Filter plists and the substrate loader.

#include "platform/springboard/SubstrateLoader.h"

#include "platform/runtime/Runtime.h"
#include "platform/springboard/SubstrateFilter.h"
#include "tests/springboard/DeviceRootFixture.h"
#include "tests/support/RealFixtures.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;
using springboard::SubstrateFilter;
using springboard::SubstrateLoader;

namespace {

// Device path of the folder the loader searches, held as a std::string so the tests can append
// names with +. writeFile() and PropertyListFile::write() are given such a path as it stands;
// std::filesystem calls need it through hostPath() first.
const std::string modulesFolder(SubstrateLoader::modulesFolder);

// One hit in either list is enough, and names must be equal to the letter. A filter with neither
// list is still valid: create() succeeds and the result matches nothing.
TEST(SubstrateFilter, MatchesByBundleIdentifierOrExecutableName) {
    struct Case {
        const char* what;
        Dictionary filter;
        bool matchesSpringBoard;
    };
    const Case cases[] = {
        {"bundle named", {{"Bundles", Array{"com.apple.Preferences", "com.apple.springboard"}}}, true},
        {"executable named", {{"Executables", Array{"SpringBoard"}}}, true},
        {"other bundles only", {{"Bundles", Array{"com.apple.Preferences"}}}, false},
        {"letter case differs", {{"Bundles", Array{"com.apple.SpringBoard"}}}, false},
        {"entries of other types ignored",
         {{"Bundles", Array{7, Dictionary{}, "com.apple.springboard"}}},
         true},
        {"empty filter", {}, false},
    };
    // Each filter is asked about the same process, com.apple.springboard running as SpringBoard.
    // For instance, the list 7, {}, "com.apple.springboard" matches on its third entry, after two
    // that are not strings.
    for (const Case& test : cases) {
        foundation::Result<SubstrateFilter> filter =
            SubstrateFilter::create(Dictionary{{"Filter", test.filter}});
        ASSERT_TRUE(filter) << test.what;
        EXPECT_EQ(filter->matches("com.apple.springboard", "SpringBoard"), test.matchesSpringBoard)
            << test.what;
    }
}

// Wrong types are refused at the level of the lists, while wrong entries inside a list are merely
// skipped. In the last shape a number for Executables spoils the whole filter, although its
// Bundles list alone would match.
TEST(SubstrateFilter, RefusesFiltersOfTheWrongShape) {
    const Dictionary shapes[] = {
        {},
        {{"Filter", Array{"com.apple.springboard"}}},
        {{"Filter", Dictionary{{"Bundles", "com.apple.springboard"}}}},
        {{"Filter", Dictionary{{"Bundles", Array{"com.apple.springboard"}}, {"Executables", 1}}}},
    };
    for (const Dictionary& shape : shapes)
        EXPECT_FALSE(SubstrateFilter::create(shape));
}

class RealSubstrateFilter : public testsupport::RealFixtureTest {};

TEST_F(RealSubstrateFilter, ReadsABinaryFilterWithAVersionCondition) {
    testsupport::TemporaryFolder folder;
    // SubstrateFilter::read() takes a device path, so the root has to be set before "/Hook.plist"
    // can mean the copy in the temporary folder.
    foundation::DeviceRoot::setCurrent(folder.path());
    std::filesystem::copy_file(realFixture("bplist-veency-substrate-filter.plist"),
                               folder.path() / "Hook.plist");
    foundation::Result<SubstrateFilter> filter = SubstrateFilter::read("/Hook.plist");
    ASSERT_TRUE(filter) << filter.error().message;
    // The executable name is arbitrary here, so the match must come from the bundle identifier.
    EXPECT_TRUE(filter->matches("com.apple.UIKit", "Anything"));
    EXPECT_FALSE(filter->matches("com.apple.springboard", "SpringBoard"));
}

class SubstrateLoading : public DeviceRootFixture {
protected:
    // A module is a pair of files with one base name: the library, and the plist that says which
    // processes want it. Returns void because ASSERT_TRUE needs that in a helper.
    void installModule(const std::string& name, const Dictionary& filter) const {
        installModuleFile(name);
        ASSERT_TRUE(foundation::PropertyListFile::write(modulesFolder + "/" + name + ".plist",
                                                        Dictionary{{"Filter", filter}}));
    }

    // The library alone, without a plist. Each is a copy of the same fixture module, and copy_file
    // throws if the target exists, so a test needs a different name for each module.
    void installModuleFile(const std::string& name) const {
        std::filesystem::copy_file(SUBSTRATE_FIXTURE_MODULE, hostPath(modulesFolder + "/" + name + ".dylib"));
    }

    // Flattens paths and failures into one list of strings in the loader's order, so that a test
    // can check by index both what was found and where an error falls.
    static std::vector<std::string> paths(const std::vector<foundation::Result<std::string>>& results) {
        std::vector<std::string> found;
        for (const auto& result : results)
            found.push_back(result ? *result : "error: " + result.error().message);
        return found;
    }
};

// Results come in name order, not in order of installation: Zebra is installed first and found
// last. Unfiltered has no plist and is passed over silently, whereas an unreadable plist is
// reported in its place between the others.
TEST_F(SubstrateLoading, FindsTheModulesWhoseFilterNamesTheProcessAndReportsBadFilters) {
    installModule("Zebra", Dictionary{{"Executables", Array{"SpringBoard"}}});
    installModule("Alpha", Dictionary{{"Bundles", Array{"com.apple.springboard"}}});
    installModule("Settings", Dictionary{{"Bundles", Array{"com.apple.Preferences"}}});
    installModuleFile("Unfiltered");
    writeFile(modulesFolder + "/Broken.plist", "{ Filter = ");

    std::vector<std::string> found =
        paths(SubstrateLoader::modulesFor("com.apple.springboard", "SpringBoard"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], modulesFolder + "/Alpha.dylib");
    EXPECT_TRUE(found[1].starts_with("error: " + modulesFolder + "/Broken.plist")) << found[1];
    EXPECT_EQ(found[2], modulesFolder + "/Zebra.dylib");

    // Settings matches this process, and Broken is reported again: a plist that cannot be read is
    // an error for whichever process asks.
    EXPECT_EQ(paths(SubstrateLoader::modulesFor("com.apple.Preferences", "Preferences")).size(), 2u);
}

TEST_F(SubstrateLoading, LoadsAMatchingModuleAndReportsOneThatCannotLoad) {
    // The module registers its class as it is loaded, and that registration is shared by the whole
    // process. Only if the class is unknown now does finding it at the end prove that this load
    // did it.
    ASSERT_EQ(runtime::Runtime::classNamed("SubstrateFixtureLoaded"), nullptr);
    installModule("Fixture", Dictionary{{"Bundles", Array{"com.apple.springboard"}}});
    writeFile(modulesFolder + "/Corrupt.dylib", "not a shared object");
    ASSERT_TRUE(foundation::PropertyListFile::write(
        modulesFolder + "/Corrupt.plist",
        Dictionary{{"Filter", Dictionary{{"Bundles", Array{"com.apple.springboard"}}}}}));
    // A matching filter with no library beside it. Absent and Corrupt both sort before Fixture, so
    // the test also shows that loading goes on after a failure.
    ASSERT_TRUE(foundation::PropertyListFile::write(
        modulesFolder + "/Absent.plist",
        Dictionary{{"Filter", Dictionary{{"Bundles", Array{"com.apple.springboard"}}}}}));

    std::vector<std::string> outcomes = paths(SubstrateLoader::loadModules(
        "com.apple.springboard", "SpringBoard", foundation::TrustedCode::anyModule()));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].starts_with("error: " + modulesFolder + "/Absent.dylib")) << outcomes[0];
    EXPECT_TRUE(outcomes[1].starts_with("error: " + modulesFolder + "/Corrupt.dylib")) << outcomes[1];
    EXPECT_EQ(outcomes[2], modulesFolder + "/Fixture.dylib");
    EXPECT_NE(runtime::Runtime::classNamed("SubstrateFixtureLoaded"), nullptr);
}

// A device root is code: a module whose filter names SpringBoard loads only when the
// launcher installed it, with the content it had then. The refused ones never run.
TEST_F(SubstrateLoading, OnlyModulesTheRecordOfTrustedCodeAllowsAreLoaded) {
    const Dictionary springBoard{{"Bundles", Array{"com.apple.springboard"}}};
    installModule("Intruder", springBoard);
    installModule("Changed", springBoard);
    installModule("Recorded", springBoard);
    // Replaced before it is recorded, so the record holds this text as the expected content. The
    // module is then allowed but cannot register the fixture class, which leaves the class as a
    // sign that a refused module ran.
    writeFile(modulesFolder + "/Recorded.dylib", "recorded, but no shared object");
    foundation::TrustedCode trusted;
    for (const char* name : {"Changed", "Recorded"}) {
        std::string module = modulesFolder + "/" + name + ".dylib";
        ASSERT_TRUE(trusted.add(module, hostPath(module)));
    }
    // Has to follow the recording above; written earlier, this content would be the recorded one
    // and the module would be allowed.
    writeFile(modulesFolder + "/Changed.dylib", "changed after the install");
    // Another test in the same process may have loaded the fixture already, and then the class
    // says nothing about this test.
    const bool fixtureRanBefore = runtime::Runtime::classNamed("SubstrateFixtureLoaded") != nullptr;

    std::vector<std::string> outcomes =
        paths(SubstrateLoader::loadModules("com.apple.springboard", "SpringBoard", trusted));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0],
              "error: " + modulesFolder +
                  "/Changed.dylib changed since velmo run installed it (--allow-modules loads it anyway)");
    EXPECT_EQ(outcomes[1],
              "error: " + modulesFolder +
                  "/Intruder.dylib was not installed by velmo run (--allow-modules loads it anyway)");
    // Allowed, it got as far as the dynamic loader.
    EXPECT_TRUE(outcomes[2].starts_with("error: " + modulesFolder + "/Recorded.dylib: ")) << outcomes[2];
    // Neither refusal message was given, so the failure came after the check against the record.
    EXPECT_EQ(outcomes[2].find("velmo run"), std::string::npos) << outcomes[2];
    if (!fixtureRanBefore) {
        EXPECT_EQ(runtime::Runtime::classNamed("SubstrateFixtureLoaded"), nullptr) << "a refused module ran";
    }

    // With an empty record all three are refused as not installed, Changed included, since there
    // is no earlier content to compare it with.
    auto nothing = paths(SubstrateLoader::loadModules("com.apple.springboard", "SpringBoard", {}));
    for (const std::string& outcome : nothing)
        EXPECT_NE(outcome.find("was not installed by velmo run"), std::string::npos) << outcome;
}

} // namespace
