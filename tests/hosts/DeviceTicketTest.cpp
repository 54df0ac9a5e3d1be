// The file through which `velmo ctl` and `velmo monitor` find a running device.

#include "hosts/device/DeviceTicket.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using device::DeviceTicket;
using foundation::Error;

namespace {

// Each test gets a device root of its own in a temporary folder and a ticket filled in but not yet
// written. Tests either let the ticket create its file or plant one by hand at the same path, then
// look at what reading, creating or removing does with it.
class DeviceTicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::DeviceRoot::setCurrent(root.path());
        // Only the ticket's folder is made, not the ticket, so each test starts with none.
        fs::create_directories(ticketFile().parent_path());
    }
    // Runs before the members are destroyed, so the root stops pointing at the folder before the
    // folder goes.
    void TearDown() override { foundation::DeviceRoot::setCurrent({}); }

    fs::path ticketFile() const { return *foundation::DeviceRoot::resolve(device::ticketPath); }

    // Goes round DeviceTicket so that a test can plant contents and permissions that it would not
    // write itself. The permissions come last, since a file made read-only first could not be
    // opened for writing; the unnamed stream has already closed by then.
    void writeTicketText(const std::string& text,
                         fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write) {
        std::ofstream(ticketFile(), std::ios::trunc) << text;
        fs::permissions(ticketFile(), permissions);
    }

    testsupport::TemporaryFolder root;
    // The test stands in for the launcher, so the ticket names a live process.
    DeviceTicket ticket{8123, std::string(64, 'a'), "unix:path=device/bus.socket", ::getpid()};
};

TEST_F(DeviceTicketTest, IsPrivateAndReadsBack) {
    ASSERT_TRUE(ticket.create());
    struct stat status {};
    ASSERT_EQ(::stat(ticketFile().c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries, leaving owner read and write
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto read = DeviceTicket::read();
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->port, 8123);
    EXPECT_EQ(read->token, ticket.token);
    EXPECT_EQ(read->busAddress, ticket.busAddress);
    EXPECT_EQ(read->launcher, ::getpid());
    EXPECT_EQ(ticket.displayAddress(), "http://127.0.0.1:8123/#token=" + ticket.token);
}

// What the existing file holds does not matter: even text that is no ticket is enough for a
// refusal.
TEST_F(DeviceTicketTest, IsCreatedOnlyWhereNoneIs) {
    writeTicketText("planted");
    auto created = ticket.create();
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, Error::Kind::Refused);
}

TEST_F(DeviceTicketTest, ALinkInItsPlaceIsNotFollowed) {
    testsupport::TemporaryFolder elsewhere;
    // The link dangles on purpose. Opening it for creation in the ordinary way would make the
    // target, so the target's absence afterwards shows that the link was not followed.
    fs::create_symlink(elsewhere.path() / "target", ticketFile());
    EXPECT_FALSE(ticket.create());
    EXPECT_FALSE(fs::exists(elsewhere.path() / "target"));
}

TEST_F(DeviceTicketTest, ReadingTellsWhyThereIsNoDevice) {
    auto missing = DeviceTicket::read();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::Missing);
    EXPECT_NE(missing.error().message.find("velmo run"), std::string::npos);

    // The first text is well formed and fails for its group read permission. The others are
    // readable by the owner only, so they fail for their contents: no JSON, a port given as a
    // string, and an array in place of an object.
    const std::pair<std::string, fs::perms> unusable[] = {
        {"{\"port\": 1, \"token\": \"t\", \"bus\": \"b\", \"launcher\": 1}",
         fs::perms::owner_read | fs::perms::group_read},
        {"not json", fs::perms::owner_read},
        {"{\"port\": \"1\", \"token\": \"t\", \"bus\": \"b\", \"launcher\": 1}", fs::perms::owner_read},
        {"[1, 2]", fs::perms::owner_read},
    };
    for (const auto& [text, permissions] : unusable) {
        // The file left by the round before is read-only, so it is removed rather than
        // overwritten. In the first round there is nothing to remove, which is no error.
        fs::remove(ticketFile());
        writeTicketText(text, permissions);
        EXPECT_FALSE(DeviceTicket::read()) << text;
    }
}

TEST_F(DeviceTicketTest, ATicketWhoseLauncherHasGoneIsNoDevice) {
    // A child that exits at once supplies a process id that was real and is now free. It must be
    // waited for, because an exited child keeps its id until it is reaped. It leaves by _exit so
    // that it does not run the test program's own exit handlers.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    DeviceTicket stale = ticket;
    stale.launcher = gone;
    ASSERT_TRUE(stale.create());
    auto read = DeviceTicket::read();
    ASSERT_FALSE(read);
    // The same kind as for an absent file, so a caller can treat both as no device running.
    EXPECT_EQ(read.error().kind, Error::Kind::Missing);
}

TEST_F(DeviceTicketTest, RemovingIsQuietWhenThereIsNone) {
    // With no file there, this call has only to return without failing; the second one has a
    // ticket to delete.
    DeviceTicket::remove();
    ASSERT_TRUE(ticket.create());
    DeviceTicket::remove();
    EXPECT_FALSE(fs::exists(ticketFile()));
}

} // namespace
