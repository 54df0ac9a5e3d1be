// Raw bytes sent as one HTTP request to a real display server on loopback, over a small
// settings screen. "@PORT@" in the input becomes the server's port and "@TOKEN@" its
// token, so inputs can pass the guard. Nothing may crash, and a request that does not
// carry the token changes nothing on the screen.

#include "fuzz/FuzzDevice.h"
#include "platform/display/DisplayServer.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "tests/display/SampleScreen.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* token = "fuzz-token-0123456789abcdef";
// How long the client reads an answer; an event stream never ends by itself.
constexpr int answerMilliseconds = 300;

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// Sends the request, ends the sending side and reads until the server closes or the
// time is up.
void exchange(int port, const std::string& request) {
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        for (std::size_t sent = 0; sent < request.size();) {
            const ssize_t count =
                ::send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break;
            sent += static_cast<std::size_t>(count);
        }
        ::shutdown(connection, SHUT_WR);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMilliseconds);
        char buffer[4096];
        pollfd readable{connection, POLLIN, 0};
        while (std::chrono::steady_clock::now() < deadline && ::poll(&readable, 1, answerMilliseconds) == 1 &&
               ::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
    }
    ::close(connection);
}

// What the inputs can change: the rows and their switches, selections, taps on the bar
// button, the navigation stack and what is presented.
std::string screenState(const display::testing::SampleScreen& screen) {
    std::string state;
    for (const auto& section : screen.list->sections) {
        for (const auto& row : section.rows)
            state += row.title + (row.on ? "+" : "-");
        state += "|";
    }
    return state + std::to_string(screen.list->selections.size()) + "/" +
           std::to_string(screen.list->tapsOnEdit) + "/" +
           std::to_string(screen.navigation->viewControllers().size()) + "/" +
           (screen.navigation->presentedViewController() ? "presented" : "none");
}

struct FuzzDisplay {
    fuzzing::FuzzDevice device{"display"};
    display::testing::SampleScreen screen;
    std::unique_ptr<display::DisplayServer> server;

    FuzzDisplay() {
        display::DisplayServer::Options options;
        options.token = token;
        options.heartbeat = 50ms;
        options.mainThreadTimeout = 2000ms;
        auto started = display::DisplayServer::start(std::move(options));
        if (!started)
            std::abort();
        server = std::move(*started);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDisplay fuzzDisplay;
    std::string request(fuzzing::bytesOf(data, size));
    replaceAll(request, "@PORT@", std::to_string(fuzzDisplay.server->port()));
    replaceAll(request, "@TOKEN@", token);
    const bool carriesToken = request.find(token) != std::string::npos;
    const std::string before = screenState(fuzzDisplay.screen);

    std::atomic<bool> done = false;
    std::thread client([&] {
        exchange(fuzzDisplay.server->port(), request);
        done = true;
        foundation::RunLoop::main().post([] {});
    });
    foundation::RunLoop::main().runUntil([&] { return done.load(); }, 10s);
    client.join();
    foundation::RunLoop::main().runUntilIdle();

    if (!carriesToken && screenState(fuzzDisplay.screen) != before)
        std::abort();
    foundation::Recorder::shared().clear();
    return 0;
}
