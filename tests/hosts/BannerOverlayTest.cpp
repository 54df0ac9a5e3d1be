// The Settings host's banner overlay: SpringBoard's banner announcements reach the
// display and the recorder, go after their time, and bad announcements are ignored.

#include "hosts/settings/BannerOverlay.h"

#include "platform/display/Display.h"
#include "platform/display/ScreenFeed.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <gtest/gtest.h>
#include <memory>

using foundation::Dictionary;
using foundation::Recorder;
using foundation::RunLoop;
using namespace std::chrono_literals;

namespace {

// Posts banner notifications through the default distributed center and turns the main run loop
// until the overlay has drawn or recorded them. Each test makes its own overlay on the fixture's
// display, so the overlay goes before the display it points to. What is showing is read back from
// the display's JSON, what was recorded from the shared recorder.
class BannerOverlayTest : public ::testing::Test {
protected:
    // Declared before the display, which is constructed with it and so must also be destroyed
    // first.
    display::ScreenFeed feed;
    display::Display display{feed, {}};

    // The recorder is shared by the whole process, so events left by an earlier test would upset
    // the counts below.
    void SetUp() override { Recorder::shared().clear(); }

    static void announce(const Dictionary& userInfo) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            BannerOverlay::bannerNotification, std::nullopt, userInfo, true);
    }

    // Gives JSON null when no banner is showing, so waiting for nullptr means waiting for the
    // banner to go.
    nlohmann::json shownBanner() { return display.current().json().value("banner", nlohmann::json()); }

    bool waitForBanner(const nlohmann::json& expected, std::chrono::milliseconds timeout = 2s) {
        return RunLoop::main().runUntil([&] { return shownBanner() == expected; }, timeout);
    }

    static std::vector<foundation::RecordedEvent> recordedBanners() {
        return Recorder::shared().eventsOfKind(BannerOverlay::recordedKind);
    }
};

const Dictionary sample{
    {"title", "Velmo"}, {"message", "This is a test banner."}, {"request", "the request"}};
// The request is not part of what is shown, though the recorded details keep it.
const nlohmann::json sampleBanner = {{"title", "Velmo"}, {"message", "This is a test banner."}};

TEST_F(BannerOverlayTest, AnAnnouncementShowsForItsTimeAndIsRecorded) {
    BannerOverlay overlay(&display, 300ms);
    announce(sample);
    ASSERT_TRUE(waitForBanner(sampleBanner));
    const auto recorded = recordedBanners();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].name, BannerOverlay::bannerNotification);
    EXPECT_EQ(recorded[0].details, sample);
    EXPECT_TRUE(waitForBanner(nullptr));
}

TEST_F(BannerOverlayTest, ANewerBannerReplacesTheOneShowingAndGetsItsFullTime) {
    BannerOverlay overlay(&display, 500ms);
    announce(sample);
    ASSERT_TRUE(waitForBanner(sampleBanner));
    // A condition that stays false keeps the loop turning for the whole 300 ms, so timers still
    // fire, which a plain sleep would hold up.
    RunLoop::main().runUntil([] { return false; }, 300ms);
    announce({{"title", "Second"}, {"message", "Later"}});
    const nlohmann::json second = {{"title", "Second"}, {"message", "Later"}};
    ASSERT_TRUE(waitForBanner(second));
    // The first banner's time is up now; the second one stays.
    RunLoop::main().runUntil([] { return false; }, 300ms);
    // About 600 ms have passed since the first banner and 300 ms since the second. A 500 ms timer
    // left over from the first would have cleared the screen by now.
    EXPECT_EQ(shownBanner(), second);
    EXPECT_TRUE(waitForBanner(nullptr));
}

TEST_F(BannerOverlayTest, AFloodOfBannersIsDrawnAFewTimesWithTheNewestLast) {
    BannerOverlay overlay(&display, 2s);
    const std::uint64_t versionBefore = feed.latest(0, 0).version;
    constexpr int count = 10000;
    for (int index = 1; index <= count; ++index)
        announce({{"title", "Flood"}, {"message", std::to_string(index)}});
    ASSERT_TRUE(waitForBanner({{"title", "Flood"}, {"message", std::to_string(count)}}, 60s));
    // Two more intervals give a late extra drawing time to happen and be counted.
    RunLoop::main().runUntil([] { return false; }, BannerOverlay::drawingInterval * 2);
    // The first is drawn at once, the newest at the end of the interval; the records
    // account for every banner.
    const auto recorded = recordedBanners();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].details.string("message"), "1");
    EXPECT_EQ(recorded[1].details.string("message"), std::to_string(count));
    const foundation::Value* replaced = recorded[1].details.find("replaced");
    ASSERT_TRUE(replaced);
    // Of 10000 banners the first and the last are drawn, which leaves 9998 to be counted as
    // replaced.
    EXPECT_EQ(replaced->asInteger(), count - 2);
    EXPECT_LE(feed.latest(0, 0).version - versionBefore, 2u);
}

TEST_F(BannerOverlayTest, AnnouncementsWithoutTextAreIgnored) {
    BannerOverlay overlay(&display, 300ms);
    // No keys at all, values of the wrong type, and an empty title with no message.
    for (const Dictionary& userInfo : {Dictionary{}, Dictionary{{"title", 7}, {"message", Dictionary{}}},
                                       Dictionary{{"title", ""}, {"request", "only a request"}}}) {
        announce(userInfo);
    }
    // A good announcement after the bad ones is the first to show.
    announce({{"message", "No title"}});
    // A message alone is enough, and the missing title is shown as an empty string.
    ASSERT_TRUE(waitForBanner({{"title", ""}, {"message", "No title"}}));
    EXPECT_EQ(recordedBanners().size(), 1u);
}

TEST_F(BannerOverlayTest, WithoutADisplayBannersAreOnlyRecorded) {
    // With no display to watch, the recorder is the sign that the announcement arrived.
    BannerOverlay overlay(nullptr);
    announce(sample);
    EXPECT_TRUE(RunLoop::main().runUntil([] { return !recordedBanners().empty(); }, 2s));
}

TEST_F(BannerOverlayTest, AnOverlayThatHasGoneReceivesNothing) {
    auto overlay = std::make_unique<BannerOverlay>(&display, 50ms);
    announce(sample);
    // The overlay goes after the post but before the loop turns, while the announcement may still
    // be waiting for delivery.
    overlay.reset();
    // Gives a waiting delivery its chance to run, as otherwise the checks below would prove
    // nothing.
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(recordedBanners().empty());
    EXPECT_EQ(shownBanner(), nullptr);
}

} // namespace
