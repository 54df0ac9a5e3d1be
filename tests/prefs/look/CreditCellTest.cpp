/*
 * Drives the credit row against a local server: where its avatar comes from, what a reused cell
 * shows, how it looks and which address a tap opens. The fixture points the cell class at that
 * server, builds cells from plain properties and runs the main loop until a fetched picture
 * arrives. Pictures of different sizes and a list of requested paths tell a test which address was
 * used. The service addresses and the openable schemes are shared by the whole process, so they
 * are set again after each test.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MutexLocker.h"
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
#include "tests/support/LoopbackServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <vector>

using namespace prefs::testsupport;
using namespace std::chrono_literals;

namespace {

// Binary mode keeps the picture's bytes unchanged. A path that can't be opened gives an empty
// string and no error.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The avatar service and an image host on 127.0.0.1, recording the paths asked for.
class AvatarServer {
public:
    AvatarServer() {
        const auto resources = std::filesystem::path(VELMO_SOURCE_DIR) / "prefs/resources";
        // The two pictures differ in size so that a test can tell from the cell's image which
        // route answered.
        const std::string avatar = fileBytes(resources / "icon@3x.png"); // 87 x 87 pixels
        const std::string picture = fileBytes(resources / "icon.png");   // 29 x 29 pixels
        http::Server& routes = server_.routes();
        // The bytes are captured by value, since the route answers long after this constructor's
        // locals are gone.
        routes.get(R"(/avatars/twitter/(.+))", [avatar](const http::Request&) { return image(avatar); });
        routes.get("/picture.png", [picture](const http::Request&) { return image(picture); });
        routes.get("/text", [](const http::Request&) {
            return testsupport::LoopbackServer::answer(200, "not a picture", "text/plain");
        });
        // This answer waits for release(), which lets a test act while a request is still under
        // way.
        routes.get("/held.png", [this, picture](const http::Request&) {
            server_.holdUntilReleased();
            return image(picture);
        });
        // Recorded before the answer goes out, as the path came (still percent-encoded).
        routes.admitWith([this](const http::Request& request) -> std::optional<http::Response> {
            // Requests are handled away from the test's thread, so the list is locked here and in
            // paths().
            foundation::MutexLocker lock(mutex_);
            paths_.push_back(request.target);
            // Returning no response lets the request go on to its route.
            return std::nullopt;
        });
        // Started last, so no request can arrive before the routes and the recording are in place.
        server_.start();
    }

    std::string address(const std::string& path) const { return server_.url(path); }
    std::vector<std::string> paths() const {
        foundation::MutexLocker lock(mutex_);
        return paths_;
    }
    void release() { server_.release(); }

private:
    static http::Response image(const std::string& bytes) {
        return testsupport::LoopbackServer::answer(200, bytes, "image/png");
    }

    // Mutable so that paths(), which is const, can take the lock.
    mutable foundation::Mutex mutex_;
    std::vector<std::string> paths_ VELMO_GUARDED_BY(mutex_);
    // Last, so it stops (and its routes end) before what they use goes.
    testsupport::LoopbackServer server_;
};

class CreditCell : public LookPaneFixture {
public:
    // The order matters: the base sets up the device, the empty file provides the pane that rows
    // take as their target, and the addresses are in place before a test makes a cell.
    void SetUp() override {
        LookPaneFixture::SetUp();
        openFile({{"items", foundation::Array{}}});
        SPCreditCell::setServiceAddresses({"https://profiles.example/", server.address("/avatars/")});
    }
    // Drops the address of this test's server, which goes away with the fixture, and limits the
    // schemes again, because one test adds those of an installed app.
    void TearDown() override {
        SPCreditCell::setServiceAddresses({});
        UIApplication::sharedApplication().setOpenableURLSchemes({"http", "https"});
    }

    std::shared_ptr<PSSpecifier> makeRow(const foundation::Dictionary& properties) {
        auto specifier = std::make_shared<PSSpecifier>("Kavor Lan", PSCellType::Button, pane);
        for (const auto& [key, value] : properties)
            specifier->setProperty(key, value);
        // Holding the row here keeps it alive until the test ends, whether or not a cell still
        // refers to it.
        specifiers.push_back(specifier);
        return specifier;
    }
    // The cell is created by class name, as a pane does it. The cast gives null if the name leads
    // to another class or to none.
    std::shared_ptr<SPCreditCell> makeCell(const foundation::Dictionary& properties) {
        return std::dynamic_pointer_cast<SPCreditCell>(PSTableCell::createNamed(
            "SPCreditCell", UITableViewCellStyle::Default, "credit", makeRow(properties)));
    }
    // Lets the global queue finish and the main queue deliver.
    static void settle() {
        // The global queue goes first: its work may hand results to the main queue, and running
        // the main loop earlier would miss them.
        foundation::DispatchQueue::global().drain();
        foundation::RunLoop::main().runUntilIdle();
    }
    // Gives up after ten seconds and returns false. Any image object ends the wait, even one
    // without a picture in it.
    static bool waitForImage(const SPCreditCell& cell) {
        return foundation::RunLoop::main().runUntil([&] { return cell.creditImage() != nullptr; }, 10s);
    }

    AvatarServer server;
    std::vector<std::shared_ptr<PSSpecifier>> specifiers;
};

// Both sources are given, and the size of 87 and the single recorded path show that only the
// service was asked. The space and the slash in the handle are encoded as %20 and %2F, so the
// handle stays one path segment.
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
    // The wait ends because a failed decode still sets an image, though one of zero size and
    // without a type.
    ASSERT_TRUE(waitForImage(*cell));
    EXPECT_EQ(cell->creditImage()->size(), CGSize());
    EXPECT_TRUE(cell->creditImage()->mimeType().empty());
}

TEST_F(CreditCell, NoAddressFetchesNothing) {
    auto cell = makeCell({{"subtitle", "Testing"}});
    // Without this the checks could pass merely because a fetch had not got going yet.
    settle();
    EXPECT_EQ(cell->creditImage(), nullptr);
    EXPECT_TRUE(server.paths().empty());
}

TEST_F(CreditCell, ThePendingRequestKeepsTheCellUntilItCompletes) {
    // Only a weak pointer is kept, so the test's own hold on the cell ends with this statement.
    std::weak_ptr<SPCreditCell> weak = makeCell({{"imageURL", server.address("/held.png")}});
    // Gives the request time to start and the cell a chance to go away too early.
    foundation::RunLoop::main().runUntilIdle(100ms);
    ASSERT_FALSE(weak.expired());
    server.release();
    // Once the answer has been handled nothing may hold the cell any longer; a lasting reference
    // would run into the time limit.
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return weak.expired(); }, 10s));
}

TEST_F(CreditCell, AReusedCellShowsItsNewRowOnlyAndDropsTheOldRowsLateAvatar) {
    // The first row's request stays open on the held route while the cell is given another row.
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
    // The condition is a change of picture, so the expected result is false: for two seconds after
    // the release the old row's answer must not replace the 87 by 87 avatar.
    EXPECT_FALSE(foundation::RunLoop::main().runUntil(
        [&] {
            return cell->creditImage()->size() != CGSize({87, 87});
        },
        2s));

    // The same row again keeps its avatar and asks for nothing; a row without a handle or
    // a subtitle shows neither.
    cell->refreshCellContentsWithSpecifier(developer);
    settle();
    // The two are the held picture and the developer's avatar, so refreshing with the same row
    // added no request.
    EXPECT_EQ(server.paths().size(), 2u);
    EXPECT_NE(cell->creditImage(), nullptr);
    cell->refreshCellContentsWithSpecifier(makeRow({}));
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
    EXPECT_EQ(cell->twitterUsername(), std::nullopt);
    EXPECT_EQ(cell->creditImage(), nullptr);
}

TEST_F(CreditCell, LooksLikeACreditRow) {
    auto credited = makeCell({{"subtitle", "Developer"}});
    // makeCell asks for the default style, so the cell itself insists on the one that has a
    // subtitle.
    EXPECT_EQ(credited->style(), UITableViewCellStyle::Subtitle);
    EXPECT_EQ(credited->detailTextLabel()->text(), "Developer");
    EXPECT_EQ(credited->detailTextLabel()->textColor(), UIColor::systemGrayColor());
    EXPECT_EQ(credited->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
    // Half of the 38 point side, which together with the clipping makes the avatar round.
    EXPECT_EQ(credited->creditImageView()->cornerRadius(), 19);
    EXPECT_TRUE(credited->creditImageView()->clipsToBounds());
    EXPECT_EQ(credited->creditImageView()->minificationFilter(), "trilinear");
    EXPECT_EQ(credited->creditImageView()->frame().size, CGSize({38, 38}));
    // The row's icon is a placeholder of the avatar's size, so space is kept for the picture
    // before it arrives.
    const auto& placeholder = credited->specifier()->iconImage();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->size(), CGSize({38, 38}));

    EXPECT_EQ(makeCell({})->detailTextLabel()->text(), "");
}

TEST_F(CreditCell, OpensTheProfileInTheTwitterAppOnlyWhereTheDeviceHasOne) {
    // Made before the app exists, so this cell gets the web address.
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
    // The scan runs after the app's file is written and before the next cell is made, because the
    // cell picks its address from the schemes known at that time.
    ApplicationURLSchemes::installIntoSharedApplication();
    auto appCell = makeCell({{"twitter", "kavorlan_dev"}});
    EXPECT_EQ(appCell->specifier()->stringPropertyForKey("url"), "twitter://user?screen_name=kavorlan_dev");

    // A tap reaches the cell through the row's target and action.
    appCell->refreshCellContentsWithSpecifier(appCell->specifier());
    // The target is dereferenced next, so a missing one has to end the test here.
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
    // The count is still the one from the earlier tap, so this call added nothing.
    EXPECT_EQ(foundation::Recorder::shared().eventsOfKind(foundation::Recorder::kindURLOpened).size(), 1u);
}

} // namespace
