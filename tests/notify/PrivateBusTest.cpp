/*
 * Checks where the bus puts its socket, how that path is written into and read back from a D-Bus
 * address, and whether a started daemon really carries a notification. The daemon tests share one
 * route: start() gives an address, the process joins it, posts to itself and runs the main loop
 * until its own callback has counted the post. The transport in use belongs to the whole process,
 * so the shared helper goes back to in-process delivery before its caller ends the bus.
 */
#include "platform/notify/PrivateBus.h"

#include "platform/foundation/RunLoop.h"
#include "platform/notify/BusAddress.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/notify/NotificationTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace notify;
using namespace std::chrono_literals;

namespace {

// The parts added to base come to 126 characters (61 + 61 + 4), so the path is over the socket
// limit however short the temporary folder's own path is.
std::filesystem::path deepFolder(const std::filesystem::path& base) {
    return base / std::string(60, 'd') / std::string(60, 'e') / "bus";
}

// The status starts zeroed, so a folder that can't be read gives 0 and fails a comparison with
// 0700 instead of comparing garbage.
mode_t permissions(const std::filesystem::path& folder) {
    struct stat status {};
    ::stat(folder.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(PrivateBusSocket, StaysInItsFolderWhenThePathFits) {
    EXPECT_EQ(PrivateBus::socketPathFor("/short/root/bus"), "/short/root/bus/bus.socket");
}

TEST(BusAddressOfASocket, EscapesWhatAnAddressGivesMeaningToAndReadsItBack) {
    struct Case {
        const char* path;
        const char* address;
    };
    // Escaping works on bytes, with lowercase hex digits: "é" is two bytes in UTF-8 and so becomes
    // two escapes.
    const Case cases[] = {
        {"/plain/a-b_c.d/*", "unix:path=/plain/a-b_c.d/*"},
        {"/a b/it's/100%/k=v;x,y", "unix:path=/a%20b/it%27s/100%25/k%3dv%3bx%2cy"},
        {"/é", "unix:path=/%c3%a9"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(BusAddress::ofSocket(test.path), test.address);
        // The reader has to stop at the bare comma before guid, yet keep the comma that was
        // escaped as %2c inside the path.
        EXPECT_EQ(BusAddress::socketPathOf(std::string(test.address) + ",guid=0123"), test.path);
    }
    // A cut-off escape, an escape that isn't hex and another transport each give no path at all,
    // not a partial one.
    EXPECT_EQ(BusAddress::socketPathOf("unix:path=/a%2"), std::nullopt);
    EXPECT_EQ(BusAddress::socketPathOf("unix:path=/a%zz"), std::nullopt);
    EXPECT_EQ(BusAddress::socketPathOf("tcp:host=localhost"), std::nullopt);
}

TEST(PrivateBusSocket, MovesToAShortFolderNamedAfterALongRoot) {
    testsupport::TemporaryFolder folder;
    auto socket = PrivateBus::socketPathFor(deepFolder(folder.path()));
    EXPECT_LT(socket.native().size(), 108u);
    // The same root must give the same path each time, since the daemon tests call this function
    // again to find the socket that start() used.
    EXPECT_EQ(socket, PrivateBus::socketPathFor(deepFolder(folder.path())));
    EXPECT_NE(socket, PrivateBus::socketPathFor(deepFolder(folder.path()) / "other"));
    EXPECT_EQ(socket.filename(), "bus.socket");
}

// Joins the bus at address and sees a notification posted on it come back.
void expectNotificationsCarried(const std::string& address) {
    // A failed assertion here returns from this helper only; the calling test carries on with its
    // next line.
    ASSERT_TRUE(NotificationTransport::useBus(address)) << address;
    int received = 0;
    NotificationObservation observation(&received);
    DarwinNotificationCenter::shared().addObserver(
        &received,
        [](void* count, const std::string&, const std::optional<std::string>&,
           const foundation::Dictionary&) { ++*static_cast<int*>(count); },
        "lan.velmo.test.carried");
    DarwinNotificationCenter::shared().postNotification("lan.velmo.test.carried");
    EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return received == 1; }, 10s)) << address;
    NotificationTransport::useInProcess();
}

// Characters that mean something in a D-Bus address (";" between addresses, "," and "="
// between keys and values, "%" for escapes) or in the configuration file's XML.
TEST(PrivateBusDaemon, StartsInAFolderWithAnyCharacterInItsPath) {
    for (const char* name : {"a space", "it's", "100%", "a=b", "a;b", "a,b", "%20", "\"q\"", "&<>", "é"}) {
        SCOPED_TRACE(name);
        testsupport::TemporaryFolder folder;
        // Declared after the folder, so the bus is destroyed first.
        PrivateBus bus;
        auto address = bus.start(folder.path() / name / "bus");
        ASSERT_TRUE(address) << address.error().message;
        expectNotificationsCarried(*address);
    }
}

// dbus-daemon takes socket paths of at most 99 bytes, the kernel 107: a path between
// moves to the short folder too.
TEST(PrivateBusDaemon, StartsWhateverTheLengthOfItsSocketPath) {
    for (std::size_t length : {98u, 99u, 100u, 104u, 107u, 108u, 120u}) {
        SCOPED_TRACE(length);
        testsupport::TemporaryFolder folder;
        // With a temporary path of 20 bytes this is 20 + 1 + 11 = 32, so a length of 98 needs a
        // name of 66 letters.
        const std::size_t fixed =
            folder.path().native().size() + std::string("/").size() + std::string("/bus.socket").size();
        // The subtraction below is unsigned: a longer temporary path would wrap round to a huge
        // count.
        ASSERT_GT(length, fixed);
        auto busFolder = folder.path() / std::string(length - fixed, 'p');
        ASSERT_EQ((busFolder / "bus.socket").native().size(), length);
        auto socket = PrivateBus::socketPathFor(busFolder);
        EXPECT_EQ(socket == busFolder / "bus.socket", length <= 99) << socket;
        PrivateBus bus;
        auto address = bus.start(busFolder);
        ASSERT_TRUE(address) << address.error().message;
        expectNotificationsCarried(*address);
        bus.stop();
        // For 98 and 99 this is the bus folder itself, for the longer paths the separate short
        // folder.
        std::filesystem::remove_all(socket.parent_path());
    }
}

// A bus in a folder too deep for a socket address works, and both its folders are private.
TEST(PrivateBusDaemon, StartsInADeepFolderAndCarriesNotifications) {
    testsupport::TemporaryFolder folder;
    auto busFolder = deepFolder(folder.path());
    {
        PrivateBus bus;
        auto address = bus.start(busFolder);
        ASSERT_TRUE(address) << address.error().message;
        auto socket = PrivateBus::socketPathFor(busFolder);
        EXPECT_EQ(permissions(busFolder), 0700u);
        EXPECT_EQ(permissions(socket.parent_path()), 0700u);
        // The plain path is found in the address only because the short path holds nothing that
        // needs escaping.
        EXPECT_NE(address->find(socket.string()), std::string::npos);

        expectNotificationsCarried(*address);
    }
    // The block above ended the bus through its destructor, so the socket file must be gone and
    // joining must fail with an error.
    auto socket = PrivateBus::socketPathFor(busFolder);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(NotificationTransport::useBus("unix:path=" + socket.string()))
        << "the bus ended with stop()";
    std::filesystem::remove_all(socket.parent_path());
}

} // namespace
