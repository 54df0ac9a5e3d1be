// The display server answers on 127.0.0.1 alone: its listening socket is bound to that
// address (not to a wildcard, which every interface of the machine would reach), so a
// connection to any other address of the machine is refused.

#include "platform/display/DisplayServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The local addresses ("0100007F" is 127.0.0.1) of the sockets listening on the port,
// from the kernel's tables of IPv4 and IPv6 sockets.
std::vector<std::string> listeningAddresses(int port) {
    constexpr const char* listening = "0A";
    std::vector<std::string> addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line); // the column names
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::size_t colon = local.rfind(':');
            if (state == listening && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                addresses.push_back(local.substr(0, colon));
        }
    }
    return addresses;
}

bool connects(const char* address, int port) {
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    const bool connected = ::connect(connection, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    ::close(connection);
    return connected;
}

TEST(DisplayReachability, ListensOnTheLoopbackAddressOnly) {
    display::DisplayServer::Options options;
    options.token = "reachability-token-0123456789";
    auto server = display::DisplayServer::start(options);
    ASSERT_TRUE(server) << server.error().message;
    const int port = (*server)->port();

    if (!std::ifstream("/proc/net/tcp"))
        GTEST_SKIP() << "the kernel's socket tables are not readable here";
    EXPECT_EQ(listeningAddresses(port), std::vector<std::string>{"0100007F"});
    EXPECT_TRUE(connects("127.0.0.1", port));
    // Another loopback address reaches a wildcard listener but not this one; connecting to
    // it sends nothing off the machine.
    EXPECT_FALSE(connects("127.0.0.2", port));
}

} // namespace
