// The root pane on the real bundle: its preset observation, the "Respring" button and
// confirmation, and the web links of its rows.

#include "hosts/settings/SettingsApp.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "prefs/root/VLMRootListController.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestDevice.h"
#include "tests/support/Plistlib.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using foundation::Recorder;
using namespace prefs::testsupport;

namespace {

// Counts the presets that reach the pane; the count outlives the pane.
class CountingRootPane : public VLMRootListController {
public:
    // The counter comes from outside, so several panes can add to one count.
    explicit CountingRootPane(std::shared_ptr<int> presets) : presets_(std::move(presets)) {}
    // Does not call the base class, so a preset is counted but not applied.
    void handleServerData(const foundation::Dictionary&) override { ++*presets_; }

private:
    std::shared_ptr<int> presets_;
};

// A file that cannot be opened gives no lines, so a missing report fails a comparison instead of
// throwing.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Shows the root pane inside the settings app with the bundle installed, as the tests below need
// real navigation: appearing, disappearing and going back.
class RootPaneTest : public ::testing::Test {
public:
    void SetUp() override {
        // The bundle has to be on the device before the pane is shown, because the pane takes its
        // rows from there.
        device.installBundle();
        app.makeKeyAndVisible();
        app.showPane(pane);
        // Has the table ask for its rows now, so the list is built before a test begins.
        pane->table()->layoutIfNeeded();
    }

    int presetsAfterPost() {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            VLMRootListController::presetNotification, std::nullopt, foundation::Dictionary{{"preset", 1}});
        // Lets pending deliveries run before the count is read.
        foundation::RunLoop::main().runUntilIdle();
        // The running total since the setup, not the number for this post: two posts that both
        // arrive return 1 and then 2.
        return *presets;
    }

    // Asks the navigation item each time, because the button is replaced whenever the pane
    // appears.
    std::shared_ptr<UIBarButtonItem> respringButton() const {
        return pane->navigationItem().rightBarButtonItem();
    }

    // Members are made in this order and destroyed in reverse: the device outlasts the app and the
    // pane, and the count exists before the pane that takes it.
    TestDevice device;
    SettingsApp app{foundation::TrustedCode::anyModule()};
    std::shared_ptr<int> presets = std::make_shared<int>(0);
    std::shared_ptr<CountingRootPane> pane = std::make_shared<CountingRootPane>(presets);
};

} // namespace

TEST_F(RootPaneTest, ShowsEveryRowOfTheRootFileInItsOwnNavigationController) {
    // The pane sits in a navigation controller of its own, which in turn sits in the app's.
    EXPECT_EQ(pane->navigationController()->navigationController(), app.navigationController().get());
    EXPECT_EQ(pane->resourceBundle()->hostPath(),
              device.hostPath("/Library/PreferenceBundles/VelmoPrefs.bundle"));
    EXPECT_EQ(specifierNamed(*pane, "Enabled")->cellType(), PSCellType::Switch);
    // Rows whose cell classes do not exist yet still show, plainly.
    EXPECT_NE(cellOf(*pane, "Export Settings"), nullptr);
}

// The setup has built the list already; if each further call added an observer, one post would
// count more than once.
TEST_F(RootPaneTest, ListensForThePresetOncePerBuiltList) {
    pane->specifiers();
    pane->specifiers();
    EXPECT_EQ(presetsAfterPost(), 1);
}

TEST_F(RootPaneTest, StopsListeningOnDisappearanceUntilTheListIsRebuilt) {
    ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, "Banners")));
    // Makes sure that the pane has really been covered; otherwise the zero below would say nothing
    // about disappearing.
    ASSERT_EQ(pane->navigationController()->viewControllers().size(), 2u);
    EXPECT_EQ(presetsAfterPost(), 0);

    pane->navigationController()->userTapBack();
    // Coming back is not enough, since the list still exists and is not built again.
    EXPECT_EQ(presetsAfterPost(), 0);

    // Drops the list; the layout after it has the table build a new one, and with that the
    // listening starts again.
    pane->reloadSpecifiers();
    pane->table()->layoutIfNeeded();
    EXPECT_EQ(presetsAfterPost(), 1);
}

// Presenting an alert must not count as disappearing: the first post arrives while the alert is
// up, the second after it is closed.
TEST_F(RootPaneTest, AlertDoesNotEndTheListening) {
    respringButton()->userTap();
    ASSERT_NE(presentedAlert(*pane), nullptr);
    EXPECT_EQ(presetsAfterPost(), 1);
    presentedAlert(*pane)->userChooseAction("Cancel");
    EXPECT_EQ(presetsAfterPost(), 2);
}

TEST_F(RootPaneTest, ObservationEndsWithThePane) {
    // A weak pointer, so the test itself does not keep the pane alive.
    std::weak_ptr<CountingRootPane> gone = pane;
    app.navigationController()->popViewControllerAnimated(false);
    // A pane that is freed while its list exists, without disappearing first.
    auto other = std::make_shared<CountingRootPane>(presets);
    // Builds the list, and with it the observation, in a pane that is never shown.
    other->specifiers();
    other.reset();
    // Gives up the fixture's own reference; if the observation held a strong one, the pane would
    // not expire.
    pane.reset();
    EXPECT_TRUE(gone.expired());
    // Both panes are gone, so a count other than zero would mean that an observer was left behind.
    EXPECT_EQ(presetsAfterPost(), 0);
}

TEST_F(RootPaneTest, RespringButtonIsMadeAnewOnEveryAppearance) {
    // Keeping the first button alive also means that the new one cannot get its address, which
    // makes the comparison at the end reliable.
    auto first = respringButton();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), "Respring");
    EXPECT_EQ(first->style(), UIBarButtonItemStyle::Plain);

    pane->table()->userSelectRow(indexPathOf(*pane, "Time"));
    pane->navigationController()->userTapBack();
    ASSERT_NE(respringButton(), nullptr);
    EXPECT_NE(respringButton(), first);
}

TEST_F(RootPaneTest, RespringSpawnsTheDevicesKillallAndWaitsForIt) {
    // Has to be in place before the alert's action runs, as this is the program the pane will
    // start.
    device.installKillallProbe();
    respringButton()->userTap();
    auto alert = presentedAlert(*pane);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Velmo");
    EXPECT_EQ(alert->message(), "Do you want to respring now?");
    EXPECT_EQ(alert->preferredStyle(), UIAlertControllerStyle::Alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::Destructive);
    EXPECT_EQ(alert->actions()[1]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyle::Cancel);

    ASSERT_TRUE(alert->userChooseAction("Respring"));

    // The probe writes its report only after a pause, so it is there only if the pane waited.
    EXPECT_EQ(linesOf(device.killallReport()),
              (std::vector<std::string>{"arguments", "killall", "-9", "backboardd", "environment"}));
    auto spawned = Recorder::shared().eventsOfKind(Recorder::kindProcessSpawned);
    ASSERT_EQ(spawned.size(), 1u);
    // The program is started by its full path, though its first argument is just "killall".
    EXPECT_EQ(spawned[0].name, "/usr/bin/killall");
}

TEST_F(RootPaneTest, CancelSpawnsNothing) {
    // With the probe installed, a process started by mistake would leave a report, which the check
    // below would find.
    device.installKillallProbe();
    respringButton()->userTap();
    ASSERT_TRUE(presentedAlert(*pane)->userChooseAction("Cancel"));
    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindProcessSpawned).empty());
    EXPECT_FALSE(std::filesystem::exists(device.killallReport()));
    EXPECT_EQ(presentedAlert(*pane), nullptr);
}

TEST_F(RootPaneTest, HelpRowsOpenTheBundlesHttpsAddresses) {
    pane->table()->userSelectRow(indexPathOf(*pane, "Quick Guide"));
    pane->table()->userSelectRow(indexPathOf(*pane, "Join QQ Group"));
    auto opened = Recorder::shared().eventsOfKind(Recorder::kindURLOpened);
    // An ASSERT, because the lines below index into the two events.
    ASSERT_EQ(opened.size(), 2u);
    const auto bundle = pane->resourceBundle();
    const auto& info = bundle->infoDictionary();
    // Compared with the bundle's own entry, so the address can change there without touching the
    // test; a missing entry is unequal and fails.
    EXPECT_EQ(opened[0].name, info.string("VLMQuickGuideURL"));
    EXPECT_EQ(opened[1].name, info.string("VLMChatGroupURL"));
    EXPECT_TRUE(opened[0].name.starts_with("https://"));
    EXPECT_TRUE(opened[1].name.starts_with("https://"));
}

// A main file that came in the binary form holding a text XML cannot carry (a control
// character in a keyword) is saved again, in the binary form, by the root pane's switch.
TEST_F(RootPaneTest, TheEnabledSwitchSavesABinaryMainFileHoldingAControlCharacter) {
    if (!testsupport::plistlibAvailable())
        GTEST_SKIP() << "python3 with plistlib is not installed";
    // "enabled" and "Enabled" are two different keys, the switch and the list of rules. The
    // keyword is split into two literals because a hex escape takes in every hex digit that
    // follows: "\x01b" would be one character.
    const foundation::Dictionary main{
        {"enabled", true},
        {"Enabled", foundation::Array{foundation::Dictionary{
                        {"sectionID", "com.example.mail"},
                        {"items", foundation::Array{foundation::Dictionary{{"keyword", "a\x01"
                                                                                       "b"}}}}}}}};
    const auto file = device.hostPath("/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist");
    ASSERT_TRUE(
        foundation::FileSystem::writeAtomically(file, foundation::PropertyList::serializeBinary(main)).ok());
    // The pane was built in the setup, before this file existed, so its list is built anew before
    // the switch is used.
    pane->reloadSpecifiers();
    cellOf<PSSwitchTableCell>(*pane, "Enabled")->control()->userSetOn(false);

    // Read by Python's plistlib, so the check does not rest on the same code that wrote the file.
    std::optional<nlohmann::json> read = testsupport::readWithPlistlib(file);
    ASSERT_TRUE(read) << "plistlib cannot read the main file";
    EXPECT_EQ((*read)["enabled"], false);
    // The switch changed one key; the rule and its control character must come through the rewrite
    // intact.
    EXPECT_EQ((*read)["Enabled"][0]["items"][0]["keyword"], "a\x01"
                                                            "b");
    // "bplist00" is the header of a binary property list, so the file was not turned into XML.
    EXPECT_TRUE(foundation::FileSystem::read(file, 1 << 20)->starts_with("bplist00"));
}
