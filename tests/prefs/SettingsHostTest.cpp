// The Settings app on a device with the built bundle installed: it loads the module
// from the device root, creates the principal pane by name two navigation levels deep,
// and the link rows open the sub-panes the module registered.

#include "hosts/settings/SettingsApp.h"
#include "hosts/settings/SettingsEntry.h"
#include "hosts/settings/SettingsListController.h"
#include "platform/foundation/Recorder.h"
#include "platform/preferences/PSListController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestDevice.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using foundation::Dictionary;
using foundation::Recorder;
namespace fs = std::filesystem;
using namespace prefs::testsupport;

namespace {

// One device for every test: a process loads the module once, as the host does, and a
// second copy from another root would register nothing of its own.
class SettingsHostTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        device = new TestDevice;
        device->installBundle();
    }
    static void TearDownTestSuite() {
        delete device;
        device = nullptr;
    }
    void SetUp() override { Recorder::shared().clear(); }

    std::shared_ptr<PSListController> openVelmo(SettingsApp& app) {
        app.makeKeyAndVisible();
        const auto& entries = app.listController()->entries();
        EXPECT_EQ(entries.size(), 1u);
        if (entries.empty())
            return nullptr;
        auto pane = app.openEntry(entries.front());
        EXPECT_TRUE(pane.ok()) << pane.error().message;
        return pane ? std::dynamic_pointer_cast<PSListController>(*pane) : nullptr;
    }

    // The record velmo run makes of the bundle's module as it installs it.
    static foundation::TrustedCode installedModule() {
        foundation::TrustedCode trusted;
        EXPECT_TRUE(
            trusted.add(std::string(modulePath), device->root() / fs::path(modulePath).relative_path()));
        return trusted;
    }

    static constexpr std::string_view modulePath = "/Library/PreferenceBundles/VelmoPrefs.bundle/VelmoPrefs";
    static TestDevice* device;
};

TestDevice* SettingsHostTest::device = nullptr;

struct SubPane {
    const char* link;
    const char* className;
    const char* testButton;
    const char* request;
};

} // namespace

TEST_F(SettingsHostTest, PrincipalPaneIsCreatedByNameTwoNavigationLevelsDeep) {
    SettingsApp app(installedModule());
    auto pane = openVelmo(app);
    ASSERT_NE(pane, nullptr);

    EXPECT_EQ(app.listController()->entries().front().label, "Velmo");
    EXPECT_EQ(pane->className(), "VLMRootListController");
    ASSERT_NE(pane->navigationController(), nullptr);
    EXPECT_EQ(pane->navigationController()->navigationController(), app.navigationController().get());
    EXPECT_EQ(app.window()->rootViewController(), app.navigationController());
    EXPECT_EQ(specifierNamed(*pane, "Enabled")->cellType(), PSCellType::Switch);
}

TEST_F(SettingsHostTest, LinkRowsOpenTheSubPanesWithTheirOwnFiles) {
    SettingsApp app(installedModule());
    auto pane = openVelmo(app);
    ASSERT_NE(pane, nullptr);
    const std::vector<SubPane> subPanes{
        {"Banners", "VLMXBannerController", "Show Test Banner", "lan.kavor.velmo/TestBanner"},
        {"Do Not Disturb", "VLMXDNDController", nullptr, nullptr},
        {"Display", "VLMXDisplayController", nullptr, nullptr},
        {"Lock Screen", "VLMXLSController", "Send Test Notification", "lan.kavor.velmo/TestNotifications"},
        {"Time", "VLMXTimeController", nullptr, nullptr},
    };
    for (const SubPane& subPane : subPanes) {
        SCOPED_TRACE(subPane.link);
        ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, subPane.link)));
        auto shown =
            std::dynamic_pointer_cast<PSListController>(pane->navigationController()->topViewController());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->className(), subPane.className);
        // The sub-pane's rows come from the bundle that holds its class: the installed one.
        EXPECT_FALSE(shown->specifiers().empty());

        if (subPane.testButton) {
            Recorder::shared().clear();
            shown->table()->layoutIfNeeded();
            ASSERT_TRUE(shown->table()->userSelectRow(indexPathOf(*shown, subPane.testButton)));
            auto posted = Recorder::shared().eventsOfKind(Recorder::kindDarwinNotification);
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].name, subPane.request);
        }
        pane->navigationController()->userTapBack();
    }
}

// A device root is code: a bundle's module that velmo run did not install, or one
// changed since, is refused before it can run, and the row opens nothing.
TEST_F(SettingsHostTest, AModuleVelmoRunDidNotInstallIsNeverLoaded) {
    foundation::TrustedCode otherContent;
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.path() / "other") << "another build";
    ASSERT_TRUE(otherContent.add(std::string(modulePath), folder.path() / "other"));
    const std::pair<foundation::TrustedCode, const char*> cases[] = {
        {foundation::TrustedCode(), "was not installed by velmo run"},
        {otherContent, "changed since velmo run installed it"},
    };
    for (const auto& [trusted, reason] : cases) {
        SCOPED_TRACE(reason);
        SettingsApp app(trusted);
        app.makeKeyAndVisible();
        auto pane = app.openEntry(app.listController()->entries().front());
        ASSERT_FALSE(pane.ok());
        EXPECT_NE(pane.error().message.find(reason), std::string::npos) << pane.error().message;
        EXPECT_EQ(app.navigationController()->viewControllers().size(), 1u);
    }
}

TEST_F(SettingsHostTest, BundleThatIsNotInstalledOpensNothing) {
    SettingsApp app{foundation::TrustedCode::anyModule()};
    app.makeKeyAndVisible();
    auto pane = app.openEntry(SettingsEntry{"Missing", "Missing", "", "Missing"});
    EXPECT_FALSE(pane.ok());
    EXPECT_EQ(app.navigationController()->viewControllers().size(), 1u);
}

TEST(SettingsEntryTest, EntriesNeedALabelAndABundleThatIsAPlainName) {
    struct Case {
        Dictionary file;
        bool accepted;
    };
    const std::vector<Case> cases{
        {Dictionary{{"entry", Dictionary{{"label", "Velmo"}, {"bundle", "VelmoPrefs"}}}}, true},
        {Dictionary{{"entry", Dictionary{{"label", "Velmo"}, {"bundle", "../../../tmp/evil"}}}}, false},
        {Dictionary{{"entry", Dictionary{{"label", "Velmo"}}}}, false},
        {Dictionary{{"entry", Dictionary{{"label", 3}, {"bundle", "VelmoPrefs"}}}}, false},
        {Dictionary{{"entry", "VelmoPrefs"}}, false},
        {Dictionary{}, false},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(SettingsEntry::fromDictionary(testCase.file).has_value(), testCase.accepted);
}
