/*
 * Runs a small HTTP server on an already listening socket whose admission step gives every request
 * the same 503 answer. The calling thread meanwhile waits in stopSignalWithin, so the server lives
 * until the grace period ends or a stop signal is read. If the server cannot start, the call
 * returns without waiting.
 */
#include "hosts/velmo/StoppedDisplay.h"

#include "platform/http/Server.h"

#include <csignal>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace launcher::stoppeddisplay {

namespace {

// Whether a stop signal came within the time.
bool stopSignalWithin(int signals, std::chrono::milliseconds time) {
    // The deadline is fixed once and the time left is worked out anew each round, so an
    // interrupted poll or another signal does not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable{signals, POLLIN, 0};
        // With signals at -1 the poll watches nothing and simply sleeps for the time left.
        if (::poll(&readable, signals >= 0 ? 1 : 0, static_cast<int>(left.count())) <= 0)
            continue;
        signalfd_siginfo information{};
        // Other signals are read and dropped. The loop ends at a failed read, so the descriptor
        // has to be non-blocking.
        while (::read(signals, &information, sizeof information) == sizeof information) {
            if (information.ssi_signo == SIGINT || information.ssi_signo == SIGTERM)
                return true;
        }
    }
}

} // namespace

void answer(int listeningSocket, const std::string& reason, int signals, std::chrono::milliseconds grace) {
    http::Server::Options options;
    options.listeningSocket = listeningSocket;
    options.handlerThreads = 1;
    options.bodyLimit = 0;
    options.defaultHeaders = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    http::Server server(options);
    const std::string body =
        nlohmann::json{{"stopped", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Every request is answered here, before any body is read.
    server.admitWith([&body](const http::Request&) -> std::optional<http::Response> {
        http::Response response(503);
        response.setContent(body, "application/json");
        return response;
    });
    if (!server.start())
        return;
    stopSignalWithin(signals, grace);
}

} // namespace launcher::stoppeddisplay
