#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/ApplicationURLSchemes.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "prefs/framework/SPCreditCell.h"
#include "tests/prefs/look/LookPane.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace prefs::testsupport;
using namespace std::chrono_literals;

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The avatar service and an image host on 127.0.0.1, recording the paths asked for.
class AvatarServer {
public:
    AvatarServer() {
        const auto resources = std::filesystem::path(VELMO_SOURCE_DIR) / "prefs/resources";
        const std::string avatar = fileBytes(resources / "icon@3x.png"); // 87 x 87 pixels
        const std::string picture = fileBytes(resources / "icon.png");   // 29 x 29 pixels
        server_.Get(R"(/avatars/twitter/(.+))",
                    [this, avatar](const httplib::Request&, httplib::Response& response) {
                        response.set_content(avatar, "image/png");
                    });
        server_.Get("/picture.png", [picture](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture, "image/png");
        });
        server_.Get("/text", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("not a picture", "text/plain");
        });
        server_.Get("/held.png", [this, picture](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 10s, [this] { return release_; });
            response.set_content(picture, "image/png");
        });
        // Recorded before the answer goes out: a logger runs after it, when the test may
        // already be looking.
        server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            paths_.push_back(request.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~AvatarServer() {
        release();
        server_.stop();
        thread_.join();
    }

    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::string> paths_;
};

class CreditCell : public LookPaneFixture {
public:
    void SetUp() override {
        LookPaneFixture::SetUp();
        openFile({{"items", foundation::Array{}}});
        SPCreditCell::setServiceAddresses({"https://profiles.example/", server.address("/avatars/")});
    }
    void TearDown() override {
        SPCreditCell::setServiceAddresses({});
        UIApplication::sharedApplication().setOpenableURLSchemes({"http", "https"});
    }

    std::shared_ptr<PSSpecifier> makeRow(const foundation::Dictionary& properties) {
        auto specifier = std::make_shared<PSSpecifier>("Kavor Lan", PSCellType::Button, pane);
        for (const auto& [key, value] : properties)
            specifier->setProperty(key, value);
        specifiers.push_back(specifier);
        return specifier;
    }
    std::shared_ptr<SPCreditCell> makeCell(const foundation::Dictionary& properties) {
        return std::dynamic_pointer_cast<SPCreditCell>(PSTableCell::createNamed(
            "SPCreditCell", UITableViewCellStyle::Default, "credit", makeRow(properties)));
    }
    // Lets the global queue finish and the main queue deliver.
    static void settle() {
        foundation::DispatchQueue::global().drain();
        foundation::RunLoop::main().runUntilIdle();
    }
    static bool waitForImage(const SPCreditCell& cell) {
        return foundation::RunLoop::main().runUntil([&] { return cell.creditImage() != nullptr; }, 10s);
    }

    AvatarServer server;
    std::vector<std::shared_ptr<PSSpecifier>> specifiers;
};

TEST_F(CreditCell, AHandleFetchesFromTheAvatarServiceNotFromImageURL) {
    auto cell = makeCell({{"twitter", "kavor lan/1"}, {"imageURL", server.address("/picture.png")}});
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(waitForImage(*cell));
    EXPECT_EQ(cell->creditImage()->size(), CGSize({87, 87}));
    EXPECT_EQ(cell->creditImageView()->image(), cell->creditImage());
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/avatars/twitter/kavor%20lan%2F1"});
}

TEST_F(CreditCell, ImageURLServesWhenThereIsNoHandle) {
    auto cell = makeCell({{"imageURL", server.address("/picture.png")}});
    ASSERT_TRUE(waitForImage(*cell));
    EXPECT_EQ(cell->creditImage()->size(), CGSize({29, 29}));
}

TEST_F(CreditCell, AnAnswerThatIsNoPictureClearsTheAvatar) {
    auto cell = makeCell({{"imageURL", server.address("/text")}});
    ASSERT_TRUE(waitForImage(*cell));
    EXPECT_EQ(cell->creditImage()->size(), CGSize());
    EXPECT_TRUE(cell->creditImage()->mimeType().empty());
}

TEST_F(CreditCell, NoAddressFetchesNothing) {
    auto cell = makeCell({{"subtitle", "Testing"}});
    settle();
    EXPECT_EQ(cell->creditImage(), nullptr);
    EXPECT_TRUE(server.paths().empty());
}

TEST_F(CreditCell, ThePendingRequestKeepsTheCellUntilItCompletes) {
    std::weak_ptr<SPCreditCell> weak = makeCell({{"imageURL", server.address("/held.png")}});
    foundation::RunLoop::main().runUntilIdle(100ms);
    ASSERT_FALSE(weak.expired());
    server.release();
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return weak.expired(); }, 10s));
}

TEST_F(CreditCell, AReusedCellShowsItsNewRowOnlyAndDropsTheOldRowsLateAvatar) {
    auto cell = makeCell({{"subtitle", "Testing"}, {"imageURL", server.address("/held.png")}});
    foundation::RunLoop::main().runUntilIdle(100ms);
    const auto developer = makeRow({{"subtitle", "Developer"}, {"twitter", "kavorlan_dev"}});
    cell->refreshCellContentsWithSpecifier(developer);
    EXPECT_EQ(cell->detailTextLabel()->text(), "Developer");
    EXPECT_EQ(cell->twitterUsername(), "kavorlan_dev");
    EXPECT_EQ(developer->stringPropertyForKey("url"), "https://profiles.example/kavorlan_dev");
    EXPECT_EQ(developer->iconImage()->size(), CGSize({38, 38})) << "the new row reserves its image area";
    EXPECT_EQ(cell->creditImage(), nullptr) << "no avatar while the row's own loads";
    ASSERT_TRUE(waitForImage(*cell));
    EXPECT_EQ(cell->creditImage()->size(), CGSize({87, 87}));

    // The first row's answer comes late and is not shown.
    server.release();
    EXPECT_FALSE(foundation::RunLoop::main().runUntil(
        [&] {
            return cell->creditImage()->size() != CGSize({87, 87});
        },
        2s));

    // The same row again keeps its avatar and asks for nothing; a row without a handle or
    // a subtitle shows neither.
    cell->refreshCellContentsWithSpecifier(developer);
    settle();
    EXPECT_EQ(server.paths().size(), 2u);
    EXPECT_NE(cell->creditImage(), nullptr);
    cell->refreshCellContentsWithSpecifier(makeRow({}));
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    EXPECT_EQ(cell->twitterUsername(), std::nullopt);
    EXPECT_EQ(cell->creditImage(), nullptr);
}

TEST_F(CreditCell, LooksLikeACreditRow) {
    auto credited = makeCell({{"subtitle", "Developer"}});
    EXPECT_EQ(credited->style(), UITableViewCellStyle::Subtitle);
    EXPECT_EQ(credited->detailTextLabel()->text(), "Developer");
    EXPECT_EQ(credited->detailTextLabel()->textColor(), UIColor::systemGrayColor());
    EXPECT_EQ(credited->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(credited->creditImageView()->cornerRadius(), 19);
    EXPECT_TRUE(credited->creditImageView()->clipsToBounds());
    EXPECT_EQ(credited->creditImageView()->minificationFilter(), "trilinear");
    EXPECT_EQ(credited->creditImageView()->frame().size, CGSize({38, 38}));
    const auto& placeholder = credited->specifier()->iconImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->size(), CGSize({38, 38}));

    EXPECT_EQ(makeCell({})->detailTextLabel()->text(), "");
}

TEST_F(CreditCell, OpensTheProfileInTheTwitterAppOnlyWhereTheDeviceHasOne) {
    auto webCell = makeCell({{"twitter", "kavorlan_dev"}});
    EXPECT_EQ(webCell->specifier()->stringPropertyForKey("url"), "https://profiles.example/kavorlan_dev");

    // An app that declares the scheme is installed.
    const auto app = device.hostPath("/Applications/Twitter.app");
    std::filesystem::create_directories(app);
    ASSERT_TRUE(
        foundation::PropertyListFile::writeHost(
            app / "Info.plist",
            {{"CFBundleIdentifier", "com.example.twitter"},
             {"CFBundleURLTypes", foundation::Array{foundation::Dictionary{{"CFBundleURLSchemes",
                                                                            foundation::Array{"Twitter", 7}}},
                                                    "not a dictionary"}}})
            .ok());
    ApplicationURLSchemes::installIntoSharedApplication();
    auto appCell = makeCell({{"twitter", "kavorlan_dev"}});
    EXPECT_EQ(appCell->specifier()->stringPropertyForKey("url"), "twitter://user?screen_name=kavorlan_dev");

    // A tap reaches the cell through the row's target and action.
    appCell->refreshCellContentsWithSpecifier(appCell->specifier());
    ASSERT_EQ(appCell->specifier()->target(), appCell);
    ASSERT_TRUE(
        runtime::Runtime::perform(*appCell->specifier()->target(), appCell->specifier()->buttonAction()));
    const auto opened = foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindURLOpened);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "twitter://user?screen_name=kavorlan_dev");
    EXPECT_EQ(opened[0].details.find("handled")->boolValue(), true);

    // Without "url" and without a handle a tap opens nothing.
    auto silent = makeCell({});
    silent->openURL();
    EXPECT_EQ(foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindURLOpened).size(), 1u);
}

} // namespace
