// The display's port as `velmo run` holds it: bound once by the launcher and handed to
// every Settings host, so no other program gets it while the device runs (a respring
// included); a default outside the ephemeral range; a clear message when it is taken; a
// run right after another on the same port; and the "stopped" answer once the launcher
// gives up.

#include "RunningDevice.h"
#include "platform/http/ListeningSocket.h"
#include "tests/support/RawConnection.h"

#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using nlohmann::json;
using testsupport::RawConnection;
using namespace std::chrono_literals;

namespace {

#define SKIP_WITHOUT_FULL_BUILD()                                                                            \
    if (std::string missing = RunningDevice::missingPiece(); !missing.empty())                               \
    GTEST_SKIP() << "the device cannot boot: " << missing

std::string screenRequest(const RunningDevice& device) {
    return "GET /screen HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(device.port()) +
           "\r\nAuthorization: Bearer " + device.token() + "\r\nConnection: close\r\n\r\n";
}

// Whether a listening socket on 127.0.0.1:port can be made, with the options given.
bool canListen(int port, bool reuseAddress, bool reusePort) {
    const int candidate = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (reuseAddress)
        ::setsockopt(candidate, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (reusePort)
        ::setsockopt(candidate, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool listening = ::bind(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(candidate, 1) == 0;
    ::close(candidate);
    return listening;
}

// Waits until a Settings host other than `previous` runs.
std::optional<pid_t> nextSettingsHost(const RunningDevice& device, std::optional<pid_t> previous) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        auto host = device.host("velmo-settings");
        if (host && host != previous)
            return host;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

TEST(DisplayPort, AListenerRacingARespringNeverGetsThePort) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    const auto settings = device.host("velmo-settings");
    ASSERT_TRUE(settings);

    std::atomic<bool> racing = true;
    std::atomic<int> attempts = 0;
    std::atomic<int> taken = 0;
    std::thread racer([&] {
        while (racing) {
            for (const auto& [reuseAddress, reusePort] :
                 {std::pair{false, false}, {true, false}, {true, true}}) {
                taken += canListen(device.port(), reuseAddress, reusePort) ? 1 : 0;
                ++attempts;
            }
        }
    });
    // The Settings host ends; the launcher brings the user interface back. A page that
    // reconnects meanwhile waits and is answered by the next host.
    ::kill(*settings, SIGKILL);
    RawConnection reconnect(device.port());
    ASSERT_TRUE(reconnect.connected());
    reconnect.send(screenRequest(device));
    const std::string answer = reconnect.readUntil("\r\n\r\n", 60s);
    racing = false;
    racer.join();

    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(device.host("velmo-settings"), settings) << "the answer came from the host that was killed";
    EXPECT_GT(attempts, 100);
    EXPECT_EQ(taken, 0) << "another program listened on the display's port";
}

TEST(DisplayPort, TheDefaultPortIsOutsideTheEphemeralRange) {
    SKIP_WITHOUT_FULL_BUILD();
    testsupport::TemporaryFolder folder;
    auto launcher = launcher::ChildProcess::start("velmo", VELMO_LAUNCHER,
                                                  {"run", "--root", (folder.path() / "device").string()});
    ASSERT_TRUE(launcher);
    int port = 0;
    VelmoProgram::readLines(**launcher, 90s, [&](std::string_view line) {
        if (line.starts_with("http://127.0.0.1:"))
            port = std::stoi(std::string(line.substr(line.rfind(':') + 1)));
        return port != 0;
    });
    ASSERT_NE(port, 0);
    EXPECT_FALSE(http::ListeningSocket::ephemeralPorts().contains(port)) << port;
}

TEST(DisplayPort, ATakenPortIsNamedAsTheCause) {
    SKIP_WITHOUT_FULL_BUILD();
    auto holder = http::ListeningSocket::bind(0);
    ASSERT_TRUE(holder);
    testsupport::TemporaryFolder folder;
    const std::string port = std::to_string(holder->port());
    Outcome outcome =
        VelmoProgram::run({"run", "--root", (folder.path() / "device").string(), "--port", port});
    EXPECT_EQ(outcome.status, 1);
    std::string output = outcome.output;
    while (output.ends_with("\n")) {
        output.pop_back();
    }
    const std::string lastLine = output.substr(output.rfind('\n') + 1);
    EXPECT_NE(lastLine.find("port " + port + " on 127.0.0.1 is in use"), std::string::npos) << outcome.output;
}

TEST(DisplayPort, ARunRightAfterAnotherTakesTheSamePort) {
    SKIP_WITHOUT_FULL_BUILD();
    int port = 0;
    {
        auto free = http::ListeningSocket::bind(0);
        ASSERT_TRUE(free);
        port = free->port();
    }
    for (int round = 0; round < 3; ++round) {
        RunningDevice device;
        ASSERT_TRUE(device.boot({"--port", std::to_string(port)})) << "round " << round;
        EXPECT_EQ(device.port(), port);
        // A page's connection is open when the device stops, as it would be.
        RawConnection page(port);
        page.send(screenRequest(device));
        page.readUntil("\r\n\r\n", 10s);
        ASSERT_TRUE(device.interrupt());
    }
}

TEST(DisplayPort, AfterGivingUpTheAddressSaysWhyUntilCtrlC) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot({}, launcher::ChildProcess::Errors::Captured));
    // The Settings host crashes again and again, each time once the device is back.
    std::optional<pid_t> settings;
    for (int crash = 0; crash < 6; ++crash) {
        settings = nextSettingsHost(device, settings);
        ASSERT_TRUE(settings) << "crash " << crash;
        if (crash > 0) {
            ASSERT_TRUE(device.waitForLine("velmo: the user interface is back", 30s)) << "crash " << crash;
        }
        ::kill(*settings, SIGKILL);
    }
    ASSERT_TRUE(device.waitForLine("velmo run: the device stopped", 30s));

    RawConnection page(device.port());
    page.send(screenRequest(device));
    const std::string answer = page.readUntil("}", 10s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 503")) << answer;
    EXPECT_NE(answer.find("Content-Type: application/json"), std::string::npos) << answer;
    const json body = json::parse(answer.substr(answer.find("\r\n\r\n") + 4), nullptr, false);
    ASSERT_TRUE(body.is_object()) << answer;
    const std::string reason = body.value("stopped", "");
    EXPECT_NE(reason.find("The Settings app (velmo-settings) ended unexpectedly 6 times"), std::string::npos)
        << reason;
    EXPECT_FALSE(canListen(device.port(), true, true));

    auto status = device.interrupt();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    device.waitForLine("\x01 the output's end", 5s);
    EXPECT_NE(device.lines().back().find(reason), std::string::npos) << device.lines().back();
}

} // namespace
