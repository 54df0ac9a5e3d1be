/*
 * Loads URLs through URLLoader from an HTTP server that runs inside the test process. Its routes
 * stage the cases: plain bodies, an error status, redirect chains, declared and undeclared sizes,
 * and an answer that is held back. A load yields either the body or an error, whose kind the tests
 * compare. Every test gets its own server from the fixture, while the loader is either the shared
 * one or one built with a tighter limit.
 */
#include "platform/foundation/URLLoader.h"

#include "tests/support/LoopbackServer.h"

#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace foundation;
using testsupport::LoopbackServer;
using namespace std::chrono_literals;

namespace {

// An HTTP server on 127.0.0.1 with the routes the tests load.
class LocalServer {
public:
    // Registers the routes before starting the server, so no request can arrive ahead of them.
    LocalServer() {
        http::Server& routes = server_.routes();
        routes.get("/body", [](const http::Request&) { return text(200, "preset body"); });
        routes.get("/missing", [](const http::Request&) { return text(404, "not here"); });
        // The handler keeps this pointer, so a LocalServer must stay at the address where it was
        // built.
        routes.get("/slow", [this](const http::Request&) {
            server_.holdUntilReleased();
            return text(200, "late");
        });
        routes.get(R"(/bytes/(\d+))", [](const http::Request& request) {
            // Index 0 is the first captured group, not the whole match: "/bytes/1024" gives "1024"
            // and a body of 1024 bytes.
            return LoopbackServer::answer(200, std::string(std::stoul(request.matches[0]), 'x'),
                                          "application/octet-stream");
        });
        // No length is declared, so only the bytes as they arrive can show the size.
        routes.get(R"(/chunked/(\d+))", [](const http::Request& request) {
            // The stream callback runs after this handler has returned, so the counter lives on
            // the heap, and copies of the callback share it.
            auto left = std::make_shared<std::size_t>(std::stoul(request.matches[0]));
            http::Response response;
            response.setStream({[left]() -> std::optional<std::string> {
                                    if (*left == 0)
                                        return std::nullopt;
                                    *left -= std::min<std::size_t>(*left, 512);
                                    // Sends 512 bytes even when fewer are left, so sizes round up:
                                    // 1024 takes two chunks exactly, but 1025 would send 1536
                                    // bytes. Tests that need an exact size must ask for a multiple
                                    // of 512.
                                    return std::string(512, 'x');
                                },
                                "", 5s},
                               "application/octet-stream");
            return response;
        });
        routes.get("/to-file", [](const http::Request&) { return redirect("file:///etc/hostname"); });
        // The number is how many redirects are still to come: /hops/2 leads to /hops/1, then to
        // /hops/0, which answers with the body.
        routes.get(R"(/hops/(\d+))", [](const http::Request& request) {
            int left = std::stoi(request.matches[0]);
            return left == 0 ? text(200, "arrived") : redirect("/hops/" + std::to_string(left - 1));
        });
        server_.start();
    }

    int port() const { return server_.port(); }
    std::string url(const std::string& path) const { return server_.url(path); }

private:
    static http::Response text(int status, const std::string& body) {
        return LoopbackServer::answer(status, body, "text/plain");
    }
    static http::Response redirect(const std::string& location) {
        http::Response response(302);
        response.setHeader("Location", location);
        return response;
    }

    LoopbackServer server_;
};

class URLLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The local server must be reached directly, whatever proxy the machine names.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // Without a port the server is not up. A fatal failure here keeps the test body from
        // running.
        ASSERT_GT(server.port(), 0);
    }

    LocalServer server;
};

TEST_F(URLLoaderTest, ReturnsTheBodyAndFollowsUpToFiveRedirects) {
    struct Case {
        std::string path;
        std::string body;
    };
    const Case cases[] = {{"/body", "preset body"}, {"/hops/1", "arrived"}, {"/hops/5", "arrived"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto body = URLLoader::shared().contentsOfURL(server.url(c.path));
        ASSERT_TRUE(body) << body.error().message;
        EXPECT_EQ(*body, c.body);
    }
    // /hops/5 above uses up the five allowed redirects. This one needs a sixth, which must end in
    // an error and not in the body of the last redirect.
    auto tooFar = URLLoader::shared().contentsOfURL(server.url("/hops/6"));
    ASSERT_FALSE(tooFar);
    EXPECT_EQ(tooFar.error().kind, Error::Kind::Refused);
}

TEST_F(URLLoaderTest, AnHttpErrorStatusIsNoData) {
    auto body = URLLoader::shared().contentsOfURL(server.url("/missing"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().kind, Error::Kind::Missing);
}

TEST_F(URLLoaderTest, OnlyHttpAndHttpsAreLoaded) {
    // The last address begins as plain HTTP and turns into a file address only through its
    // redirect, so the scheme has to be checked again on each hop and not just on the address
    // passed in.
    const std::string addresses[] = {
        "file:///etc/hostname",
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/body",
        "127.0.0.1:" + std::to_string(server.port()) + "/body",
        "",
        server.url("/to-file"),
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        auto body = URLLoader::shared().contentsOfURL(address);
        ASSERT_FALSE(body);
        EXPECT_EQ(body.error().kind, Error::Kind::Refused) << body.error().message;
    }
    // Schemes are compared without regard to case, so this one is loaded.
    EXPECT_TRUE(
        URLLoader::shared().contentsOfURL("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/body"));
}

TEST_F(URLLoaderTest, AResponseOverTheSizeCapIsAnError) {
    // The cap is inclusive: 1024 bytes pass and 1025 do not. For /chunked/4096 no length is
    // declared, so only the running total can stop the load, and it passes the cap with the third
    // chunk, at 1536 bytes.
    URLLoader loader({.maximumSize = 1024});
    struct Case {
        std::string path;
        bool fits;
    };
    const Case cases[] = {
        {"/bytes/1024", true},
        {"/bytes/1025", false},
        {"/chunked/1024", true},
        {"/chunked/4096", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto body = loader.contentsOfURL(server.url(c.path));
        // The error is read only when there is no body, as a successful result has none to show.
        ASSERT_EQ(body.ok(), c.fits) << (body ? "" : body.error().message);
        if (c.fits)
            EXPECT_EQ(body->size(), 1024u);
        else
            EXPECT_EQ(body.error().kind, Error::Kind::TooLarge);
    }
}

TEST_F(URLLoaderTest, ASlowServerTimesOut) {
    // The route sends nothing while it is held, so the limit on the total time is what ends this
    // load.
    URLLoader loader({.totalTimeout = 1s});
    auto body = loader.contentsOfURL(server.url("/slow"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().kind, Error::Kind::Timeout) << body.error().message;
}

TEST_F(URLLoaderTest, ADataTaskCompletesOnALoaderThread) {
    struct Completed {
        std::thread::id thread;
        std::optional<std::string> body;
    };
    auto load = [](const std::string& url) {
        // Shared with the completion, which may still run after load() has given up waiting. It
        // then sets a promise that is still alive.
        auto completed = std::make_shared<std::promise<Completed>>();
        URLLoader::shared().dataTask(url, [completed](Result<std::string> body) {
            completed->set_value({std::this_thread::get_id(), body ? std::optional(*body) : std::nullopt});
        });
        auto future = completed->get_future();
        // The limit turns a completion that never comes into a test failure instead of a hang.
        if (future.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << "no completion for " << url;
            return Completed{};
        }
        return future.get();
    };

    Completed found = load(server.url("/body"));
    // An empty Completed would pass this check too, since a default thread id equals no running
    // thread. The failure added in load() and the body check below cover that case.
    EXPECT_NE(found.thread, std::this_thread::get_id());
    EXPECT_EQ(found.body, "preset body");
    // A failed load must call the completion as well, with an error, which the callback stores as
    // an absent body.
    EXPECT_EQ(load(server.url("/missing")).body, std::nullopt);
}

} // namespace
