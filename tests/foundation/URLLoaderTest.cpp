#include "platform/foundation/URLLoader.h"

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace foundation;
using namespace std::chrono_literals;

namespace {

// An HTTP server on 127.0.0.1 with the routes the tests load.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/body", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("preset body", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 10s, [this] { return stopping_; });
            response.set_content("late", "text/plain");
        });
        server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'),
                                 "application/octet-stream");
        });
        // No length is declared, so only the bytes as they arrive can show the size.
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            std::size_t total = std::stoul(request.matches[1]);
            response.set_chunked_content_provider("application/octet-stream",
                                                  [total](std::size_t offset, httplib::DataSink& sink) {
                                                      if (offset < total)
                                                          sink.write(std::string(512, 'x').data(), 512);
                                                      else
                                                          sink.done();
                                                      return true;
                                                  });
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/hostname");
        });
        server_.Get(R"(/hops/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            int left = std::stoi(request.matches[1]);
            if (left == 0)
                response.set_content("arrived", "text/plain");
            else
                response.set_redirect("/hops/" + std::to_string(left - 1));
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }

    ~LocalServer() {
        {
            std::scoped_lock lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

class URLLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The local server must be reached directly, whatever proxy the machine names.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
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
    EXPECT_TRUE(
        URLLoader::shared().contentsOfURL("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/body"));
}

TEST_F(URLLoaderTest, AResponseOverTheSizeCapIsAnError) {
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
        ASSERT_EQ(body.ok(), c.fits) << (body ? "" : body.error().message);
        if (c.fits)
            EXPECT_EQ(body->size(), 1024u);
        else
            EXPECT_EQ(body.error().kind, Error::Kind::TooLarge);
    }
}

TEST_F(URLLoaderTest, ASlowServerTimesOut) {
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
        auto completed = std::make_shared<std::promise<Completed>>();
        URLLoader::shared().dataTask(url, [completed](Result<std::string> body) {
            completed->set_value({std::this_thread::get_id(), body ? std::optional(*body) : std::nullopt});
        });
        auto future = completed->get_future();
        if (future.wait_for(10s) != std::future_status::ready) {
            ADD_FAILURE() << "no completion for " << url;
            return Completed{};
        }
        return future.get();
    };

    Completed found = load(server.url("/body"));
    EXPECT_NE(found.thread, std::this_thread::get_id());
    EXPECT_EQ(found.body, "preset body");
    EXPECT_EQ(load(server.url("/missing")).body, std::nullopt);
}

} // namespace
