#include "platform/display/DisplayServer.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CTFontManager.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "tests/display/SampleScreen.h"
#include "tests/support/HttpClient.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using display::DisplayServer;
using display::testing::SampleScreen;
using testsupport::HttpAnswer;
using testsupport::HttpClient;
using testsupport::HttpHeaders;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr const char* token = "test-token-0123456789abcdef";

class DisplayServerTest : public ::testing::Test {
protected:
    SampleScreen screen;
    std::unique_ptr<DisplayServer> server;

    void SetUp() override { server = startServer(options()); }

    static DisplayServer::Options options() {
        DisplayServer::Options options;
        options.token = token;
        options.heartbeat = 100ms;
        return options;
    }

    static std::unique_ptr<DisplayServer> startServer(DisplayServer::Options options) {
        auto started = DisplayServer::start(std::move(options));
        EXPECT_TRUE(started) << (started ? "" : started.error().message);
        return started ? std::move(*started) : nullptr;
    }

    // The request runs on another thread while this one, the main thread, serves the display.
    template <typename Call> auto onClient(Call call) {
        return whileServing([this, call] {
            testsupport::HttpClient client(server->port());
            return call(client);
        });
    }

    // Runs work on another thread and the main run loop until it is done.
    template <typename Work> static auto whileServing(Work work) {
        std::atomic<bool> done = false;
        auto future = std::async(std::launch::async, [&] {
            auto result = work();
            done = true;
            foundation::RunLoop::main().post([] {}); // wakes the loop to see it
            return result;
        });
        foundation::RunLoop::main().runUntil([&] { return done.load(); }, 20s);
        return future.get();
    }

    std::optional<HttpAnswer> get(const std::string& path, HttpHeaders headers = bearer()) {
        return onClient([path, headers](HttpClient& client) { return client.get(path, headers); });
    }

    std::optional<HttpAnswer> post(const std::string& path, const std::string& body,
                                   HttpHeaders headers = bearer(),
                                   const std::string& type = "application/json") {
        return onClient([path, body, headers, type](HttpClient& client) {
            return client.post(path, headers, body, type);
        });
    }

    static HttpHeaders bearer() { return {{"Authorization", std::string("Bearer ") + token}}; }
    HttpHeaders cookie() const {
        return {{"Cookie", "velmo-token-" + std::to_string(server->port()) + "=" + token}};
    }
    std::string ownOrigin() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    bool enabledSwitchIsOn() { return screen.list->sections[0].rows[0].on; }
    bool nothingChanged() { return enabledSwitchIsOn() && screen.list->selections.empty(); }

    static constexpr const char* toggle = R"({"action": "toggle", "id": "switch:0.0"})";
};

TEST_F(DisplayServerTest, AcceptsInputAndShowsTheNewScreen) {
    auto answer = post("/input", toggle);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_FALSE(enabledSwitchIsOn());
    const json result = json::parse(answer->body);
    EXPECT_EQ(result["ok"], true);

    auto now = get("/screen");
    ASSERT_TRUE(now);
    ASSERT_EQ(now->status, 200);
    const json description = json::parse(now->body);
    EXPECT_EQ(description["version"], result["screen"]);
    EXPECT_EQ(description["screen"]["content"]["cells"][0]["accessoryView"]["on"], false);
}

TEST_F(DisplayServerTest, RefusesRequestsWithoutTheToken) {
    const struct {
        HttpHeaders headers;
        int status;
    } cases[] = {
        {{}, 401},
        {{{"Authorization", "Bearer wrong-token-0123456789"}}, 403},
        {{{"Authorization", std::string("Bearer ") + token + "x"}}, 403},
        // The token of an earlier page, kept in a cookie, reaches nothing any more.
        {cookie(), 401},
        {{{"Authorization", std::string("Basic ") + token}}, 403},
    };
    for (const auto& request : cases) {
        auto page = get("/screen", request.headers);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, request.status);
        auto headers = request.headers;
        headers.emplace("Origin", ownOrigin());
        auto write = post("/input", toggle, headers);
        ASSERT_TRUE(write);
        EXPECT_EQ(write->status, request.status);
        EXPECT_EQ(write->body.find(token), std::string::npos);
    }
    EXPECT_TRUE(nothingChanged());
}

TEST_F(DisplayServerTest, RefusesAnotherHostName) {
    for (const std::string& host :
         {"evil.example:" + std::to_string(server->port()), std::string("127.0.0.1"),
          "127.0.0.1:" + std::to_string(server->port() + 1)}) {
        auto headers = bearer();
        headers.emplace("Host", host);
        auto answer = post("/input", toggle, headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 421) << host;
    }
    EXPECT_TRUE(nothingChanged());
}

TEST_F(DisplayServerTest, RefusesWritesFromOtherOrigins) {
    const HttpHeaders cases[] = {
        {{"Authorization", std::string("Bearer ") + token}, {"Origin", "http://evil.example"}},
        {{"Authorization", std::string("Bearer ") + token}, {"Sec-Fetch-Site", "cross-site"}},
        {{"Authorization", std::string("Bearer ") + token}, {"Origin", "http://localhost:1"}},
    };
    for (const auto& headers : cases) {
        auto answer = post("/input", toggle, headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 403);
    }
    EXPECT_TRUE(nothingChanged());

    auto headers = bearer();
    headers.emplace("Origin", ownOrigin());
    headers.emplace("Sec-Fetch-Site", "same-origin");
    auto answer = post("/input", toggle, headers);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
}

TEST_F(DisplayServerTest, RefusesBadInputAndChangesNothing) {
    const struct {
        std::string body;
        std::string type;
        int status;
    } cases[] = {
        {"{not json", "application/json", 400},
        {R"({"action": "toggle", "id": "switch:42.0"})", "application/json", 400},
        {R"({"action": "toggle", "id": "switch:0.0", "screen": 999999})", "application/json", 409},
        {toggle, "text/plain", 415},
        {std::string(2 << 20, ' '), "application/json", 413},
    };
    for (const auto& input : cases) {
        auto answer = post("/input", input.body, bearer(), input.type);
        // The server may answer an oversized body and close before the client has sent it
        // all; the client then sees the connection reset instead of the answer.
        if (!answer && input.status == 413)
            continue;
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, input.status) << input.body.substr(0, 60) << ": " << answer->body;
    }
    EXPECT_TRUE(nothingChanged());
}

// The address carries the token in its fragment, which no server sees; the page's files
// load without it and hold no device data; everything else needs it as a bearer, never as
// a cookie or in a query.
TEST_F(DisplayServerTest, ThePageLoadsWithoutTheTokenAndIsLockedDown) {
    EXPECT_EQ(server->address(), "http://127.0.0.1:" + std::to_string(server->port()) + "/#token=" + token);
    for (const char* file : {"/", "/app.js", "/app.css", "/dom.js", "/vendor/morphdom.js"}) {
        auto answer = get(file, {});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << file;
        EXPECT_EQ(answer->header("Set-Cookie"), "") << file;
        EXPECT_EQ(answer->body.find(token), std::string::npos) << file;
    }
    auto page = get("/", {});
    EXPECT_NE(page->header("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("/app.js"), std::string::npos);
    EXPECT_EQ(page->header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(page->header("X-Content-Type-Options"), "nosniff");
    const std::string policy = page->header("Content-Security-Policy");
    for (const char* directive :
         {"default-src 'self'", "img-src 'self' data: blob:", "font-src 'self'", "style-src 'self'",
          "script-src 'self'", "connect-src 'self'", "frame-ancestors 'none'"}) {
        EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    }
    EXPECT_NE(get("/app.js", {})->header("Content-Type").find("javascript"), std::string::npos);

    for (const std::string& path : std::vector<std::string>{
             "/screen", "/events", "/inspector?since=0", "/image/1", "/font/1", "/download/0",
             "/?token=" + std::string(token), "/screen?token=" + std::string(token)}) {
        auto answer = get(path, path.starts_with("/?") ? HttpHeaders{} : cookie());
        ASSERT_TRUE(answer);
        if (path.starts_with("/?")) {
            // The query is ignored: the page loads, as without it, and no cookie is set.
            EXPECT_EQ(answer->status, 200);
            EXPECT_EQ(answer->header("Set-Cookie"), "");
        } else {
            EXPECT_EQ(answer->status, 401) << path;
        }
    }
}

TEST_F(DisplayServerTest, EventsDeliverADescriptionAfterEachChange) {
    std::promise<void> firstScreen;
    std::atomic<bool> sawChange = false;
    auto stream = std::async(std::launch::async, [&] {
        HttpClient client(server->port());
        std::string received;
        bool announced = false;
        client.stream("/events", bearer(), [&](std::string_view data) {
            received.append(data);
            if (!announced && received.find("event: screen") != std::string::npos) {
                announced = true;
                firstScreen.set_value();
                foundation::RunLoop::main().post([] {});
            }
            if (received.find("\"on\":false") != std::string::npos) {
                sawChange = true;
                foundation::RunLoop::main().post([] {});
                return false;
            }
            return true;
        });
    });
    auto announced = firstScreen.get_future();
    auto& loop = foundation::RunLoop::main();
    ASSERT_TRUE(loop.runUntil([&] { return announced.wait_for(0s) == std::future_status::ready; }, 10s));
    // A change made on the device, not through the display, reaches the page too.
    loop.post([this] {
        auto cell = screen.list->table()->cellForRowAtIndexPath({0, 0});
        std::static_pointer_cast<UISwitch>(cell->accessoryView())->userSetOn(false);
    });
    EXPECT_TRUE(loop.runUntil([&] { return sawChange.load(); }, 10s));
    stream.get();
}

TEST_F(DisplayServerTest, StreamsWhoseClientLeftAreEnded) {
    server.reset();
    auto oneStream = options();
    oneStream.maximumStreams = 1;
    oneStream.heartbeat = 50ms;
    server = startServer(oneStream);
    auto open = [this] {
        HttpClient client(server->port());
        auto answer = client.stream("/events", bearer(), [](std::string_view) { return false; });
        return answer ? answer->status : 0;
    };
    // Each client hangs up at once; a heartbeat finds it gone and frees its place, so the next
    // client, trying again as the page does, is let in. A place never freed answers 503 to the end.
    for (int round = 0; round < 3; ++round) {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        do
            status = whileServing(open);
        while (status == 503 && std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(status, 200) << "round " << round;
    }
}

TEST_F(DisplayServerTest, AnotherServerCannotShareThePort) {
    auto samePort = options();
    samePort.port = server->port();
    auto second = DisplayServer::start(samePort);
    EXPECT_FALSE(second);
    EXPECT_TRUE(get("/screen"));
}

TEST_F(DisplayServerTest, AnswersWhenTheMainThreadIsBusy) {
    server.reset();
    auto impatient = options();
    impatient.mainThreadTimeout = 200ms;
    impatient.inputTimeout = 200ms;
    server = startServer(impatient);
    HttpClient client(server->port());
    // This thread is the main thread and does not run its loop meanwhile.
    auto answer = client.post("/input", bearer(), toggle, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    auto screen = client.get("/screen", bearer());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->status, 503);
    foundation::RunLoop::main().runUntilIdle();
}

TEST_F(DisplayServerTest, TheInspectorClearsOnTheDeviceAndGivesBothVersionsOfAWrite) {
    const std::string before =
        foundation::PropertyList::serializeBinary(foundation::Dictionary{{"enabled", true}, {"a", 1}});
    const std::string after =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>enabled</key><false/></dict></plist>";
    auto data = [](const std::string& text) { return foundation::Data{{text.begin(), text.end()}}; };
    foundation::Recorder::shared().record(foundation::Recorder::kindFileWritten, "/var/mobile/x.plist",
                                          {{"before", data(before)}, {"after", data(after)}});
    auto events = json::parse(get("/inspector")->body);
    const std::string sequence = std::to_string(events.back()["sequence"].get<std::uint64_t>());

    auto diff = get("/inspector/diff/" + sequence);
    ASSERT_TRUE(diff);
    ASSERT_EQ(diff->status, 200);
    json versions = json::parse(diff->body);
    EXPECT_NE(versions["before"].get<std::string>().find(
                  "<key>a</key>\n\t<integer>1</integer>\n\t<key>enabled</key>"),
              std::string::npos)
        << "a binary file shows as XML, keys in order: " << versions["before"];
    EXPECT_NE(versions["after"].get<std::string>().find("<false/>"), std::string::npos);
    auto download = get("/inspector/file/" + sequence + "/before");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->body, before) << "the download is the file as it was";
    EXPECT_NE(download->header("Content-Disposition").find("attachment"), std::string::npos);
    EXPECT_EQ(get("/inspector/file/99999999/after")->status, 404);
    EXPECT_EQ(get("/inspector/file/" + sequence + "/sideways")->status, 404);

    auto headers = bearer();
    headers.emplace("Origin", ownOrigin());
    auto cleared = post("/inspector/clear", "{}", headers);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    events = json::parse(get("/inspector")->body);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["kind"], foundation::Recorder::kindCleared);
}

TEST_F(DisplayServerTest, ToolsAnswerTheirOwnJson) {
    server.reset();
    auto withTools = options();
    withTools.tools["echo"] = [](const json& request) -> foundation::Result<json> {
        if (request.contains("fail"))
            return foundation::Error{foundation::Error::Kind::Invalid, "asked to fail"};
        return json{{"heard", request}};
    };
    server = startServer(withTools);
    auto headers = bearer();
    headers.emplace("Origin", ownOrigin());
    auto echoed = post("/tool/echo", R"({"a":1})", headers);
    ASSERT_TRUE(echoed);
    EXPECT_EQ(json::parse(echoed->body), (json{{"heard", {{"a", 1}}}}));
    EXPECT_EQ(post("/tool/echo", R"({"fail":true})", headers)->status, 400);
    EXPECT_EQ(post("/tool/echo", "[1]", headers)->status, 400);
    EXPECT_EQ(post("/tool/other", "{}", headers)->status, 404);
    auto elsewhere = bearer();
    elsewhere.emplace("Origin", "http://evil.example");
    EXPECT_EQ(post("/tool/echo", "{}", elsewhere)->status, 403) << "a tool writes like any input";
}

TEST_F(DisplayServerTest, TheInspectorNeverShowsTheToken) {
    foundation::Recorder::shared().record(foundation::Recorder::kindURLOpened,
                                          std::string("http://x/?t=") + token,
                                          {{"argument", std::string(token)}});
    auto events = get("/inspector");
    ASSERT_TRUE(events);
    ASSERT_EQ(events->status, 200);
    EXPECT_EQ(events->body.find(token), std::string::npos);
    EXPECT_NE(events->body.find("http://x/?t=[token]"), std::string::npos);
}

TEST_F(DisplayServerTest, ServesImagesByIdOnly) {
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
                                 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
                                 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00,
                                 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    auto image = UIImage::imageWithData(foundation::Data{{std::begin(png), std::end(png)}});
    ASSERT_TRUE(image);
    screen.list->table()->setTableHeaderView(std::make_shared<UIImageView>(image));
    auto served = get("/image/" + std::to_string(image->identifier()));
    ASSERT_TRUE(served);
    ASSERT_EQ(served->status, 200);
    EXPECT_EQ(served->header("Content-Type"), "image/png");
    EXPECT_EQ(served->body.size(), sizeof png);

    for (const std::string& path :
         {"/image/" + std::to_string(image->identifier() + 1000), std::string("/image/../etc"),
          std::string("/image/99999999999999999999")}) {
        auto missing = get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
}

class RecordingPickerDelegate : public UIDocumentPickerDelegate {
public:
    std::vector<std::string> picked;
    void didPickDocumentsAtURLs(UIDocumentPickerViewController&,
                                const std::vector<std::string>& urls) override {
        picked = urls;
    }
};

class DisplayFilesTest : public DisplayServerTest {
protected:
    std::filesystem::path root;

    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("velmo-display-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(root));
        foundation::DeviceRoot::setCurrent(root);
        DisplayServerTest::SetUp();
    }
    void TearDown() override { std::filesystem::remove_all(root); }
};

TEST_F(DisplayFilesTest, TheShareSheetOffersItsFileForDownload) {
    const std::string devicePath = "/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";
    ASSERT_TRUE(
        foundation::FileSystem::writeAtomically(*foundation::DeviceRoot::resolve(devicePath), "<plist/>"));
    screen.list->presentViewController(
        std::make_shared<UIActivityViewController>(std::vector<std::string>{"file://" + devicePath}), true);

    const json description = json::parse(get("/screen")->body);
    ASSERT_EQ(description["layers"][0]["kind"], "share");
    EXPECT_EQ(description["layers"][0]["items"][0]["name"], "lan.kavor.velmo.prefs.plist");
    auto file = get(description["layers"][0]["items"][0]["download"].get<std::string>());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "<plist/>");
    EXPECT_NE(file->header("Content-Disposition").find("attachment"), std::string::npos);
    EXPECT_EQ(get("/download/1")->status, 404);
}

TEST_F(DisplayFilesTest, AnUploadBecomesANewFileForThePicker) {
    RecordingPickerDelegate delegate;
    auto picker = std::make_shared<UIDocumentPickerViewController>(
        std::vector<std::string>{"com.apple.property-list"}, UIDocumentPickerMode::Import);
    picker->setDelegate(&delegate);
    screen.list->presentViewController(picker, true);

    auto headers = bearer();
    headers.emplace("X-File-Name", "../../../Library/evil.plist");
    auto answer = post("/upload", "<plist/>", headers, "application/octet-stream");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    ASSERT_EQ(delegate.picked.size(), 1u);
    const std::string url = delegate.picked[0];
    ASSERT_TRUE(url.starts_with("file:///var/mobile/tmp/"));
    const std::string name = url.substr(url.find_last_of('/') + 1);
    EXPECT_TRUE(name.starts_with("upload-")) << name;
    EXPECT_TRUE(name.ends_with(".plist")) << name;
    auto stored = foundation::FileSystem::read(*foundation::DeviceRoot::resolve(url.substr(7)), 1024);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "<plist/>");
    EXPECT_FALSE(std::filesystem::exists(root / "Library" / "evil.plist"));

    // With the picker gone, an upload has nowhere to go.
    auto late = post("/upload", "x", headers, "application/octet-stream");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 409);
}

TEST_F(DisplayFilesTest, ARegisteredFontIsServedByTheIdItsLabelsGive) {
    const std::string devicePath = "/Library/Fonts/Header.ttf";
    const auto hostFile = *foundation::DeviceRoot::resolve(devicePath);
    std::filesystem::create_directories(hostFile.parent_path());
    std::filesystem::copy_file(
        std::filesystem::path(VELMO_SOURCE_DIR) / "prefs/resources/fonts/DejaVuSerif-Bold.ttf", hostFile);
    const auto name = CTFontManager::registerFontFile(devicePath);
    ASSERT_EQ(name, "DejaVuSerif-Bold");
    auto label = std::make_shared<UILabel>(CGRect(0, 0, 200, 40));
    label->setText("Header");
    label->setFont(UIFont::fontWithName(*name, 30));
    screen.list->table()->setTableHeaderView(label);

    const json font = json::parse(get("/screen")->body)["screen"]["content"]["header"]["font"];
    EXPECT_EQ(font["name"], "DejaVuSerif-Bold");
    ASSERT_TRUE(font["src"].is_string()) << font;
    auto served = get(font["src"].get<std::string>());
    ASSERT_TRUE(served);
    ASSERT_EQ(served->status, 200);
    EXPECT_EQ(served->header("Content-Type"), "font/ttf");
    EXPECT_EQ(served->body, *foundation::FileSystem::read(hostFile, 1 << 24));

    // System fonts carry no address; unknown numbers and names find nothing.
    label->setFont(UIFont::systemFontOfSize(30));
    EXPECT_FALSE(json::parse(get("/screen")->body)["screen"]["content"]["header"]["font"].contains("src"));
    for (const std::string path : {"/font/0", "/font/999", "/font/DejaVuSerif-Bold", "/font/../Header.ttf"}) {
        auto missing = get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
}

} // namespace
