#include "hosts/device/PresetServer.h"

#include "platform/foundation/FileSystem.h"

#include <chrono>
#include <httplib.h>
#include <sys/socket.h>
#include <thread>

namespace device {

namespace {

constexpr const char* loopback = "127.0.0.1";
// A GET carries no body worth reading.
constexpr std::size_t requestBodyLimit = 1024;
constexpr int workerThreads = 2;

// Without SO_REUSEPORT (which cpp-httplib sets by default), so a port that another
// server holds fails to bind instead of being shared with it.
void bindExclusively(int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

struct PresetServer::Implementation {
    std::filesystem::path file;
    httplib::Server server;
    std::thread listener;
    int port = 0;

    ~Implementation() {
        server.stop();
        if (listener.joinable())
            listener.join();
    }

    void serve(httplib::Response& response) const {
        auto bytes = foundation::FileSystem::read(file, maximumFileSize);
        if (!bytes) {
            response.status = 404;
            return;
        }
        response.set_content(std::move(*bytes), "application/x-plist");
    }
};

foundation::Result<std::unique_ptr<PresetServer>> PresetServer::start(std::filesystem::path file, int port) {
    auto implementation = std::make_unique<Implementation>();
    implementation->file = std::move(file);
    httplib::Server& server = implementation->server;
    server.set_socket_options(bindExclusively);
    server.set_payload_max_length(requestBodyLimit);
    server.new_task_queue = [] { return new httplib::ThreadPool(workerThreads); };
    server.Get(presetPath,
               [state = implementation.get()](const httplib::Request&, httplib::Response& response) {
                   state->serve(response);
               });
    implementation->port =
        port == 0 ? server.bind_to_any_port(loopback) : (server.bind_to_port(loopback, port) ? port : -1);
    if (implementation->port <= 0)
        return foundation::Error{foundation::Error::Kind::Refused,
                                 "cannot listen on 127.0.0.1:" + std::to_string(port)};
    implementation->listener = std::thread([&server] { server.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, so a server destroyed at
    // once would otherwise leave its listener running.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<PresetServer>(new PresetServer(std::move(implementation)));
}

PresetServer::PresetServer(std::unique_ptr<Implementation> implementation)
    : implementation_(std::move(implementation)) {}

PresetServer::~PresetServer() = default;

int PresetServer::port() const {
    return implementation_->port;
}

std::string PresetServer::address() const {
    return "http://" + std::string(loopback) + ":" + std::to_string(port()) + presetPath;
}

} // namespace device
