// The maintenance rows of the root pane: opening the companion application over the
// messaging centre, clearing the store of filtered notifications, the icon hint.

#include "hosts/springboard/CompanionAppReceiver.h"
#include "platform/foundation/FileSystem.h"
#include "platform/notify/CPDistributedMessagingCenter.h"
#include "platform/notify/RocketBootstrap.h"
#include "prefs/root/MaintenanceActions.h"
#include "tests/prefs/transfer/RootPaneScreen.h"

#include <gmock/gmock.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::Recorder;
using namespace prefs::testsupport;
using testing::ElementsAre;

namespace {

class Maintenance : public RootPaneScreen {
protected:
    // Checks the alert and also dismisses it, so nothing is presented afterwards and a second call
    // needs a new alert.
    void expectNotice(const std::string& message) {
        auto alert = presentedAs<UIAlertController>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Velmo");
        EXPECT_EQ(alert->message(), message);
        EXPECT_THAT(actionTitles(*alert), ElementsAre("OK"));
        EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyle::Cancel);
        ASSERT_TRUE(alert->userChooseAction("OK"));
        EXPECT_EQ(presented(), nullptr);
    }
    // Reads the file anew on each call, so a test sees what the tap really wrote.
    foundation::PropertyListRead store() const {
        return foundation::PropertyListFile::read(maintenanceactions::notificationStorePath);
    }
};

TEST_F(Maintenance, OpenVelmoAppSendsOneBridgedMessagePerTapAndShowsNothing) {
    tapRow("Open Velmo App");
    tapRow("Open Velmo App");
    auto messages = Recorder::shared().eventsOfKind(Recorder::kindMessage);
    // Two taps give two messages: a repeated tap is neither merged with the first nor suppressed.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_EQ(message.name, "openAppVelmo");
        EXPECT_EQ(message.details.string("center"), "lan.kavor.velmo.prefs");
        EXPECT_EQ(message.details.dictionary("userInfo"), (Dictionary{{"bundleId", "lan.kavor.velmoapp"}}));
    }
    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindMessageDropped).empty());
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(Maintenance, SpringBoardsStandInReceiverOpensTheNamedApp) {
    // The receiver has to exist before the row is tapped, so that it is there to handle the
    // message.
    CompanionAppReceiver receiver;
    tapRow("Open Velmo App");
    // A message whose "bundleId" is not a string is ignored.
    auto center = notify::CPDistributedMessagingCenter::centerNamed("lan.kavor.velmo.prefs");
    // The message built by hand takes the same centre name as the row's, and the centre is bridged
    // before anything is sent over it.
    notify::rocketbootstrap_distributedmessagingcenter_apply(center);
    center->sendMessageName("openAppVelmo", Dictionary{{"bundleId", 7}});
    // Lets pending deliveries finish before the recorder is read. Otherwise the ignored message
    // could merely be one that had not arrived yet.
    foundation::RunLoop::main().runUntilIdle();

    auto opened = Recorder::shared().eventsOfKind(Recorder::kindURLOpened);
    // Two messages were sent but only the tap's may open an app; the one carrying 7 leaves no
    // trace.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "lan.kavor.velmoapp");
    std::vector<Dictionary> announced;
    // Other notifications can share this kind, so the posts are filtered by name before they are
    // compared.
    for (const auto& post : Recorder::shared().eventsOfKind(Recorder::kindDistributedNotification)) {
        if (post.name == CompanionAppReceiver::appOpenedNotification)
            announced.push_back(*post.details.dictionary("userInfo"));
    }
    EXPECT_THAT(announced, ElementsAre(Dictionary{{"bundleId", "lan.kavor.velmoapp"}}));
}

TEST_F(Maintenance, ClearingAMissingStoreCreatesItWithAnEmptyList) {
    tapRow("Clear Filtered Notifications");
    EXPECT_EQ(store().dictionary, (Dictionary{{"notifications", Array()}}));
    expectNotice("All filtered notifications cleared.");
}

// Clearing writes a fresh document instead of emptying the list in the old one, so "other" goes
// along with the stored notification.
TEST_F(Maintenance, ClearingDropsEveryOtherKey) {
    ASSERT_TRUE(foundation::PropertyListFile::write(
                    maintenanceactions::notificationStorePath,
                    Dictionary{{"notifications", Array{Dictionary{{"title", "kept?"}}}}, {"other", 1}})
                    .ok());
    tapRow("Clear Filtered Notifications");
    EXPECT_EQ(store().dictionary, (Dictionary{{"notifications", Array()}}));
}

TEST_F(Maintenance, AFailedClearIsReported) {
    // A folder where the store should be cannot be replaced by a file.
    auto folder = device.hostPath(maintenanceactions::notificationStorePath);
    // Creates the store's path as a folder with a folder inside it. The inner one makes it
    // non-empty and serves as proof, at the end, that the failed clear removed nothing.
    std::filesystem::create_directories(folder / "inside");
    tapRow("Clear Filtered Notifications");
    expectNotice("Could not clear the filtered notifications.");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
}

TEST_F(Maintenance, RefreshIconsOnlyShowsTheHint) {
    tapRow("Refresh Icons");
    expectNotice("Please install PowerSelector and use its UICache to refresh icons.");
    // The row only informs: showing the hint must not write any file.
    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindFileWritten).empty());
}

} // namespace
