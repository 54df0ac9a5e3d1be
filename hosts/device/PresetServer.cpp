/*
 * Publishes a single file over HTTP by putting one GET route on an http::Server and answering it
 * from disk. start() builds the Implementation, registers the route and only then starts the
 * server; if that fails, the error is returned and everything built so far is freed.
 */
#include "hosts/device/PresetServer.h"

#include "platform/foundation/FileSystem.h"
#include "platform/http/Server.h"

namespace device {

namespace {

constexpr const char* loopback = "127.0.0.1";
constexpr unsigned handlerThreads = 2;

} // namespace

struct PresetServer::Implementation {
    std::filesystem::path file;
    // Declared after the path, so it is destroyed first, while the path its handler reads still
    // exists.
    std::unique_ptr<http::Server> server;

    http::Response serve() const {
        auto bytes = foundation::FileSystem::read(file, maximumFileSize);
        // Every failed read ends as a 404; the reason is not passed to the client.
        if (!bytes)
            return http::Response(404);
        http::Response response;
        response.setContent(std::move(*bytes), "application/x-plist");
        return response;
    }
};

foundation::Result<std::unique_ptr<PresetServer>> PresetServer::start(std::filesystem::path file, int port) {
    auto implementation = std::make_unique<Implementation>();
    implementation->file = std::move(file);
    http::Server::Options options;
    options.port = port;
    options.handlerThreads = handlerThreads;
    // A GET carries no body worth reading.
    options.bodyLimit = 1024;
    implementation->server = std::make_unique<http::Server>(options);
    // The handler holds a bare pointer. It stays valid when the unique_ptr moves into the
    // PresetServer, because the Implementation itself keeps its address.
    implementation->server->get(
        presetPath, [state = implementation.get()](const http::Request&) { return state->serve(); });
    if (auto started = implementation->server->start(); !started)
        return started.error();
    return std::unique_ptr<PresetServer>(new PresetServer(std::move(implementation)));
}

PresetServer::PresetServer(std::unique_ptr<Implementation> implementation)
    : implementation_(std::move(implementation)) {}

PresetServer::~PresetServer() = default;

int PresetServer::port() const {
    return implementation_->server->port();
}

std::string PresetServer::address() const {
    return "http://" + std::string(loopback) + ":" + std::to_string(port()) + presetPath;
}

} // namespace device
