// A program on the device's bus announces 50,000 banners at once, as fast as it can; the
// user's input meanwhile is never refused for a busy device, and the phone ends up
// showing the newest banner.

#include "RunningDevice.h"
#include "hosts/device/DeviceTicket.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationTransport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char* bannerNotification = "lan.velmo.springboard.banner";
constexpr int banners = 50000;

TEST(BannerFlood, InputIsAnsweredWhileFiftyThousandBannersArrive) {
    if (std::string missing = RunningDevice::missingPiece(); !missing.empty())
        GTEST_SKIP() << "the device cannot boot: " << missing;
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    foundation::DeviceRoot::setCurrent(device.root());
    auto ticket = device::DeviceTicket::read();
    ASSERT_TRUE(ticket) << ticket.error().message;
    ASSERT_TRUE(notify::NotificationTransport::useBus(ticket->busAddress));

    std::atomic<bool> flooding = true;
    std::vector<Outcome> taps;
    std::thread user([&] {
        for (bool on = false; flooding; on = !on)
            taps.push_back(device.ctl({"set", "Enabled", on ? "on" : "off"}));
    });
    auto& loop = foundation::RunLoop::main();
    for (int index = 1; index <= banners; ++index) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            bannerNotification, std::nullopt,
            foundation::Dictionary{{"title", "Flood"}, {"message", std::to_string(index)}}, true);
        // The posts go out from the main loop.
        if (index % 200 == 0)
            loop.runUntilIdle();
    }
    // Faster than the bus takes them, the posts fill the socket and wait in this process's
    // queue, which the loop does not turn while the screen is polled. The poster leaves the
    // bus, as a command does, and leaving sends what is still queued.
    notify::NotificationTransport::useInProcess();
    // The device works through what it received while the user goes on, and shows the
    // newest banner (for a few seconds).
    bool newestShown = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!newestShown && std::chrono::steady_clock::now() < deadline) {
        const auto screen = nlohmann::json::parse(device.ctl({"screen"}).output, nullptr, false);
        newestShown = screen.is_object() && screen.contains("banner") &&
                      screen["banner"].value("message", "") == std::to_string(banners);
    }
    flooding = false;
    user.join();

    EXPECT_TRUE(newestShown);
    ASSERT_FALSE(taps.empty());
    for (const Outcome& tap : taps)
        EXPECT_EQ(tap.status, 0) << tap.output;
}

} // namespace
