// The display under a flood of connections that never complete a request: 200 that send
// their headers one byte every half second and 1,000 that send nothing, each opened again
// as soon as the server closes it. A page's taps meanwhile are all answered and all
// change the screen; none waits for the flood. Prints the taps' times with and without
// the flood (the goals for them are benchmarks', see bench/display).

#include "platform/display/DisplayServer.h"
#include "platform/foundation/RunLoop.h"
#include "tests/display/SampleScreen.h"
#include "tests/support/ConnectionFlood.h"
#include "tests/support/RawConnection.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using testsupport::ConnectionFlood;
using testsupport::RawConnection;

namespace {

constexpr const char* token = "flood-token-0123456789abcdef";
constexpr int taps = 40;
constexpr auto tapInterval = 50ms;

struct Taps {
    std::vector<double> milliseconds;
    // Taps answered with a screen newer than the one before: each one went through.
    int changedTheScreen = 0;
};

// Taps the sample screen's switch over one kept-alive connection, as the page does.
Taps tap(int port) {
    const std::string body = R"({"action": "toggle", "id": "switch:0.0"})";
    const std::string request =
        "POST /input HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " +
        token + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    Taps result;
    std::optional<RawConnection> page;
    std::uint64_t lastScreen = 0;
    for (int index = 0; index < taps; ++index) {
        if (!page)
            page.emplace(port);
        const auto start = std::chrono::steady_clock::now();
        page->send(request);
        const std::string answer = page->takeAnswer(10s);
        result.milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const auto json = nlohmann::json::parse(
            answer.substr(std::min(answer.size(), answer.find("\r\n\r\n") + 4)), nullptr, false);
        const std::uint64_t screen = json.is_object() ? json.value("screen", std::uint64_t{0}) : 0;
        if (answer.starts_with("HTTP/1.1 200") && screen > lastScreen) {
            ++result.changedTheScreen;
            lastScreen = screen;
        } else {
            page.reset(); // A browser opens a new connection when one fails.
        }
        std::this_thread::sleep_for(tapInterval);
    }
    return result;
}

std::string describe(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    char text[128];
    std::snprintf(text, sizeof text, "median %.2f ms, p90 %.2f ms, slowest %.2f ms", times[times.size() / 2],
                  times[times.size() * 9 / 10], times.back());
    return text;
}

class DisplayFloodTest : public ::testing::Test {
protected:
    display::testing::SampleScreen screen;
    std::unique_ptr<display::DisplayServer> server;

    void SetUp() override {
        display::DisplayServer::Options options;
        options.token = token;
        auto started = display::DisplayServer::start(options);
        ASSERT_TRUE(started) << started.error().message;
        server = std::move(*started);
    }

    // Runs the taps on another thread while this one, the main thread, serves the display.
    Taps tapWhileServing() {
        std::atomic<bool> done = false;
        auto future = std::async(std::launch::async, [&] {
            Taps result = tap(server->port());
            done = true;
            foundation::RunLoop::main().post([] {});
            return result;
        });
        foundation::RunLoop::main().runUntil([&] { return done.load(); }, 120s);
        return future.get();
    }
};

TEST_F(DisplayFloodTest, EveryTapIsAnsweredUnderAFloodOfSlowAndIdleConnections) {
    const Taps quiet = tapWhileServing();
    ASSERT_EQ(quiet.changedTheScreen, taps);

    ConnectionFlood flood(server->port(), {});
    // The flood's thread does not wake the main loop, so it is looked at every few ms.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!flood.full() && std::chrono::steady_clock::now() < deadline)
        foundation::RunLoop::main().runUntil([] { return false; }, 10ms);
    ASSERT_TRUE(flood.full()) << flood.open() << " connections open";
    const Taps flooded = tapWhileServing();
    EXPECT_EQ(flooded.changedTheScreen, taps);
    EXPECT_GT(flood.open(), 1100) << "the flood did not keep its size";
    EXPECT_GT(flood.closedByServer(), 1000) << "the header deadline closed too few connections";

    std::cout << "taps without a flood: " << describe(quiet.milliseconds) << "\n"
              << "taps with 200 slow and 1,000 idle connections open: " << describe(flooded.milliseconds)
              << " (" << flood.closedByServer() << " flood connections closed by the header deadline)\n";
}

} // namespace
