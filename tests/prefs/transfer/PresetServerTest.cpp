// The stand-in preset server, loaded with the platform's URL loader.

#include "hosts/device/PresetServer.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URLLoader.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

using device::PresetServer;

namespace {

class PresetServerTest : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The file
        // does not exist yet, and starting must succeed all the same.
        auto started = PresetServer::start(file, 0);
        // A fatal failure here skips the test body, so the tests can use server without checking
        // it.
        ASSERT_TRUE(started.ok()) << started.error().message;
        server = std::move(*started);
    }
    void serve(std::string_view bytes) const {
        ASSERT_TRUE(foundation::FileSystem::writeAtomically(file, bytes).ok());
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server->port()); }

    // The order of these members matters: file is built from folder, and the server, destroyed
    // first, is gone before the folder it serves from.
    testsupport::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "preset.plist";
    std::unique_ptr<PresetServer> server;
};

TEST_F(PresetServerTest, ServesTheFileAsItIsNowAtThePresetPathOnly) {
    EXPECT_EQ(server->address(), base() + "/lan.kavor.velmo.prefs.plist");
    EXPECT_FALSE(foundation::URLLoader::shared().contentsOfURL(server->address()).ok()) << "no file yet";
    serve("first");
    EXPECT_EQ(*foundation::URLLoader::shared().contentsOfURL(server->address()), "first");
    // The server keeps running between the two writes, so getting "second" shows that the file is
    // read per request and not held from the start.
    serve("second");
    EXPECT_EQ(*foundation::URLLoader::shared().contentsOfURL(server->address()), "second");
    EXPECT_FALSE(foundation::URLLoader::shared().contentsOfURL(base() + "/other.plist").ok());
    EXPECT_FALSE(foundation::URLLoader::shared().contentsOfURL(base() + "/").ok());
}

TEST_F(PresetServerTest, APortAnotherServerHoldsIsRefused) {
    // The fixture's server still holds its port here, so the second start must return an error,
    // not share the port.
    auto second = PresetServer::start(file, server->port());
    EXPECT_FALSE(second.ok());
}

} // namespace
