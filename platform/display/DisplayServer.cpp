#include "platform/display/DisplayServer.h"

#include "platform/display/Inspector.h"
#include "platform/display/JsonText.h"
#include "platform/display/RequestGuard.h"
#include "platform/display/ScreenFeed.h"
#include "platform/display/WebAssets.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <future>
#include <httplib.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace display {

namespace {

constexpr const char* contentSecurityPolicy =
    "default-src 'self'; img-src 'self' data:; font-src 'self'; style-src 'self'; "
    "script-src 'self'; connect-src 'self'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'none'";

httplib::Headers securityHeaders() {
    return {
        {"Content-Security-Policy", contentSecurityPolicy},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
    };
}

void answer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(jsonText(body), "application/json");
}

void answerError(httplib::Response& response, int status, const std::string& message) {
    answer(response, status, {{"error", message}});
}

int statusOf(const Error& error) {
    switch (error.kind) {
    case Error::Kind::Invalid:
        return 400;
    case Error::Kind::Missing:
        return 404;
    case Error::Kind::Refused:
        return 409;
    case Error::Kind::TooLarge:
        return 413;
    case Error::Kind::Timeout:
        return 503;
    default:
        break;
    }
    return 500;
}

std::optional<std::uint64_t> numberIn(const std::string& text) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

// Binding without SO_REUSEPORT (which cpp-httplib sets by default) makes a port that
// another server listens on fail to bind instead of being shared with it. SO_REUSEADDR
// stays, so a restarted host can take its port back at once.
void bindExclusively(int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

} // namespace

struct DisplayServer::Implementation {
    // What the main-thread tasks reach; cleared on the main thread when the server goes,
    // so a task that runs after that does nothing.
    struct MainState {
        Display* display = nullptr;
    };

    Options options;
    ScreenFeed feed;
    std::unique_ptr<Display> display;
    std::unique_ptr<Inspector> inspector;
    std::shared_ptr<MainState> mainState = std::make_shared<MainState>();
    httplib::Server server;
    std::unique_ptr<RequestGuard> guard;
    std::thread listener;
    std::atomic<int> openStreams{0};
    int port = 0;

    explicit Implementation(Options givenOptions) : options(std::move(givenOptions)) {}

    ~Implementation() {
        mainState->display = nullptr;
        feed.close();
        server.stop();
        if (listener.joinable()) {
            listener.join();
        }
    }

    // Runs work on the main thread and waits for its result, at most the time-out.
    template <typename T> std::optional<T> onMain(std::function<T(Display&)> work) {
        auto promise = std::make_shared<std::promise<std::optional<T>>>();
        auto result = promise->get_future();
        foundation::RunLoop::main().post([promise, work = std::move(work), state = mainState] {
            promise->set_value(state->display != nullptr ? std::optional<T>(work(*state->display))
                                                         : std::nullopt);
        });
        if (result.wait_for(options.mainThreadTimeout) != std::future_status::ready) {
            return std::nullopt;
        }
        return result.get();
    }

    Result<void> bind() {
        server.set_socket_options(bindExclusively);
        server.set_payload_max_length(RequestGuard::uploadBodyLimit);
        server.set_keep_alive_timeout(2);
        server.new_task_queue = [threads = options.workerThreads] {
            return new httplib::ThreadPool(threads);
        };
        if (options.port == 0) {
            port = server.bind_to_any_port("127.0.0.1");
        } else if (server.bind_to_port("127.0.0.1", options.port)) {
            port = options.port;
        }
        if (port <= 0) {
            return Error{Error::Kind::Refused, "cannot listen on 127.0.0.1:" + std::to_string(options.port) +
                                                   " (another server holds it?)"};
        }
        guard = std::make_unique<RequestGuard>(options.token, port);
        return {};
    }

    void route() {
        server.set_default_headers(securityHeaders());
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
            return admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                            : httplib::Server::HandlerResponse::Handled;
        });
        server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                answerError(response, response.status,
                            response.status == 404 ? "not found" : "the request failed");
            }
        });
        for (std::size_t index = 0; index < embeddedWebFileCount; ++index) {
            servePageFile(embeddedWebFiles[index].path);
        }
        servePageFile("/");
        server.Get("/screen",
                   [this](const httplib::Request&, httplib::Response& response) { screen(response); });
        server.Get("/events",
                   [this](const httplib::Request&, httplib::Response& response) { events(response); });
        server.Get("/inspector", [this](const httplib::Request& request, httplib::Response& response) {
            inspectorEvents(request, response);
        });
        server.Post("/input", [this](const httplib::Request& request, httplib::Response& response) {
            input(request, response);
        });
        server.Get(R"(/image/(\d{1,19}))", [this](const httplib::Request& request,
                                                  httplib::Response& response) { image(request, response); });
        server.Get(R"(/font/(\d{1,19}))", [this](const httplib::Request& request,
                                                 httplib::Response& response) { font(request, response); });
        server.Get(R"(/download/(\d{1,9}))",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       download(request, response);
                   });
        server.Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
            upload(request, response);
        });
    }

    // The checks every request passes before its handler runs (and before its body is
    // read): false when the request has been answered here.
    bool admit(const httplib::Request& request, httplib::Response& response) {
        if (!guard->isAllowedHost(request.get_header_value("Host"))) {
            answerError(response, 421, "this server answers only to its own address");
            return false;
        }
        const bool page = request.method == "GET" && request.path == "/";
        const auto credential =
            guard->credential(request.get_header_value("Authorization"), request.get_header_value("Cookie"),
                              page ? request.get_param_value("token") : std::string());
        if (credential == RequestGuard::Credential::None) {
            answerError(response, 401, "open the address with its token");
            return false;
        }
        if (credential == RequestGuard::Credential::Wrong) {
            answerError(response, 403, "wrong token");
            return false;
        }
        if (request.method == "POST" && !admitWrite(request, response, credential)) {
            return false;
        }
        if (credential == RequestGuard::Credential::Query) {
            // The token moves into a cookie, and the address bar keeps no token.
            response.set_header("Set-Cookie", guard->setCookieHeader());
            response.set_redirect("/", 303);
            return false;
        }
        return true;
    }

    bool admitWrite(const httplib::Request& request, httplib::Response& response,
                    RequestGuard::Credential credential) {
        if (!guard->isSameOriginWrite(request.get_header_value("Origin"),
                                      request.get_header_value("Sec-Fetch-Site"), credential)) {
            answerError(response, 403, "writes come only from the display's own page");
            return false;
        }
        if (request.has_header("Transfer-Encoding") || !request.has_header("Content-Length")) {
            answerError(response, 411, "a write needs a Content-Length");
            return false;
        }
        const auto length = numberIn(request.get_header_value("Content-Length"));
        if (!length || *length > RequestGuard::bodyLimit(request.path)) {
            answerError(response, 413, "the request is too large");
            return false;
        }
        return true;
    }

    void servePageFile(const std::string& path) {
        server.Get(path, [path](const httplib::Request&, httplib::Response& response) {
            const WebAsset* asset = WebAssets::find(path);
            if (asset == nullptr) {
                answerError(response, 404, "no such file");
                return;
            }
            response.set_content(std::string(asset->bytes), std::string(asset->contentType).c_str());
        });
    }

    void screen(httplib::Response& response) {
        auto text = onMain<std::string>([](Display& display) { return jsonText(display.current().json()); });
        if (!text) {
            answerError(response, 503, "the device does not answer");
            return;
        }
        response.set_content(*text, "application/json");
    }

    void input(const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            answerError(response, 415, "input is JSON");
            return;
        }
        auto command = InputCommand::parse(request.body);
        if (!command) {
            answerError(response, 400, command.error().message);
            return;
        }
        auto result = onMain<Result<std::uint64_t>>(
            [command = std::move(*command)](Display& display) { return display.perform(command); });
        if (!result) {
            answerError(response, 503, "the device does not answer");
        } else if (!*result) {
            answerError(response, statusOf(result->error()), result->error().message);
        } else {
            answer(response, 200, {{"ok", true}, {"screen", result->value()}});
        }
    }

    void image(const httplib::Request& request, httplib::Response& response) {
        serveByIdentifier(request, response, &Display::image, "no such image");
    }

    void font(const httplib::Request& request, httplib::Response& response) {
        serveByIdentifier(request, response, &Display::font, "no such font");
    }

    // An image or a font by the identifier in the path.
    void serveByIdentifier(const httplib::Request& request, httplib::Response& response,
                           std::optional<Display::File> (Display::*find)(std::uint64_t),
                           const std::string& missing) {
        const auto identifier = numberIn(request.matches[1]);
        auto file = onMain<std::optional<Display::File>>([identifier, find](Display& display) {
            return identifier ? (display.*find)(*identifier) : std::nullopt;
        });
        if (!file || !*file) {
            answerError(response, file ? 404 : 503, file ? missing : "the device does not answer");
            return;
        }
        // An identifier is never reused, so the bytes behind it never change.
        response.headers.erase("Cache-Control");
        response.set_header("Cache-Control", "private, max-age=86400, immutable");
        response.set_content(std::move((*file)->bytes), (*file)->contentType.c_str());
    }

    void download(const httplib::Request& request, httplib::Response& response) {
        const auto index = numberIn(request.matches[1]);
        auto file =
            onMain<Result<Display::File>>([index](Display& display) { return display.download(*index); });
        if (!file) {
            answerError(response, 503, "the device does not answer");
            return;
        }
        if (!*file) {
            answerError(response, statusOf(file->error()), file->error().message);
            return;
        }
        response.set_header("Content-Disposition", attachment((*file)->name));
        response.set_content(std::move((*file)->bytes), (*file)->contentType.c_str());
    }

    // The file name as a header carries it: plain ASCII for old clients, the exact name
    // percent-encoded for the others.
    static std::string attachment(const std::string& name) {
        std::string plain;
        std::string encoded;
        for (const unsigned char character : name) {
            const bool safe =
                std::isalnum(character) || character == '.' || character == '-' || character == '_';
            plain += safe ? static_cast<char>(character) : '_';
            if (safe) {
                encoded += static_cast<char>(character);
            } else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", character);
                encoded += escape;
            }
        }
        return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
    }

    void upload(const httplib::Request& request, httplib::Response& response) {
        auto path = onMain<Result<std::string>>(
            [name = request.get_header_value("X-File-Name"), bytes = request.body](Display& display) {
                return display.upload(name, bytes);
            });
        if (!path) {
            answerError(response, 503, "the device does not answer");
        } else if (!*path) {
            answerError(response, statusOf(path->error()), path->error().message);
        } else {
            answer(response, 200, {{"ok", true}, {"path", path->value()}});
        }
    }

    void inspectorEvents(const httplib::Request& request, httplib::Response& response) {
        const auto since = numberIn(request.get_param_value("since")).value_or(0);
        const auto update = feed.latest(std::numeric_limits<std::uint64_t>::max(), since);
        std::string body = "[";
        for (const auto& event : update.inspector) {
            body += (body.size() > 1 ? "," : "") + *event.json;
        }
        response.set_content(body + "]", "application/json");
    }

    void events(httplib::Response& response) {
        if (openStreams.fetch_add(1) >= options.maximumStreams) {
            openStreams.fetch_sub(1);
            answerError(response, 503, "too many open event streams");
            return;
        }
        struct Stream {
            std::uint64_t version = 0;
            std::uint64_t sequence = 0;
            bool started = false;
        };
        auto stream = std::make_shared<Stream>();
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, stream](std::size_t, httplib::DataSink& sink) {
                const auto update =
                    stream->started ? feed.waitForUpdate(stream->version, stream->sequence, options.heartbeat)
                                    : feed.latest(stream->version, stream->sequence);
                if (update.closed) {
                    sink.done();
                    return true;
                }
                // A stream that drops is tried again after a second (a respring restarts the server).
                std::string chunk = stream->started ? "" : "retry: 1000\n\n";
                if (update.screen) {
                    chunk += "event: screen\ndata: " + *update.screen + "\n\n";
                    stream->version = update.version;
                }
                for (const auto& event : update.inspector) {
                    chunk += "event: inspector\ndata: " + *event.json + "\n\n";
                    stream->sequence = event.sequence;
                }
                stream->started = true;
                if (chunk.empty()) {
                    chunk = ": still here\n\n";
                }
                // A client that has gone fails the write, which ends the stream.
                return sink.write(chunk.data(), chunk.size());
            },
            [this](bool) { openStreams.fetch_sub(1); });
    }
};

Result<std::unique_ptr<DisplayServer>> DisplayServer::start(Options options) {
    if (!RequestGuard::isAcceptableToken(options.token)) {
        return Error{Error::Kind::Invalid,
                     "the display's token must be 16 to 256 letters, digits, '-' or '_'"};
    }
    auto implementation = std::make_unique<Implementation>(std::move(options));
    if (auto bound = implementation->bind(); !bound) {
        return bound.error();
    }
    Display::Options displayOptions;
    displayOptions.changeLanguage = implementation->options.changeLanguage;
    displayOptions.uploadFolder = implementation->options.uploadFolder;
    implementation->display = std::make_unique<Display>(implementation->feed, std::move(displayOptions));
    implementation->mainState->display = implementation->display.get();
    implementation->inspector = std::make_unique<Inspector>(
        implementation->feed, implementation->options.token, implementation->options.inspectorSource);
    implementation->route();
    implementation->listener =
        std::thread([server = &implementation->server] { server->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, so a display destroyed at
    // once would otherwise leave its listener running.
    while (!implementation->server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::unique_ptr<DisplayServer>(new DisplayServer(std::move(implementation)));
}

DisplayServer::DisplayServer(std::unique_ptr<Implementation> implementation)
    : implementation_(std::move(implementation)) {}

DisplayServer::~DisplayServer() = default;

int DisplayServer::port() const {
    return implementation_->port;
}

std::string DisplayServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/?token=" + implementation_->options.token;
}

Display& DisplayServer::display() {
    return *implementation_->display;
}

} // namespace display
