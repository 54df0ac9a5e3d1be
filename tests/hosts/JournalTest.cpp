// The launcher's journal: what it keeps across a reopen (a reboot of the device), the
// versions of file writes and their limits, clearing, and lines it must never keep.

#include "hosts/velmo/Journal.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using foundation::Dictionary;
using foundation::RecordedEvent;
using foundation::Recorder;
using launcher::Journal;
using nlohmann::json;

namespace {

// Drives the journal through real files in a temporary folder: the tests add made-up events, then
// check the JSON line add() returns, the entries held in memory and what lies on disk. The
// fixture's open() gives every journal the same folder, token and boot time, so a second open() on
// that folder plays the reboot. Where a test reopens, the first journal sits in an inner block, so
// that it is destroyed before the next one reads the file.
constexpr const char* token = "0123456789abcdef0123456789abcdef";

// The times are fixed so that results can be worked out: with the boot at 4000 that open() passes,
// the monotonic 5000 must come out as an uptime of 1000.
RecordedEvent event(std::string kind, std::string name, Dictionary details = {}) {
    RecordedEvent made;
    made.sequence = 99; // the host's own numbering, which the journal replaces
    made.kind = std::move(kind);
    made.name = std::move(name);
    made.details = std::move(details);
    made.wallMilliseconds = 1700000000000;
    made.monotonicMilliseconds = 5000;
    made.process = "velmo-settings";
    made.pid = 10;
    return made;
}

// The type matters, not the text: a Data value in a write's details counts as a version, while a
// plain string under the same key does not.
foundation::Data bytes(const std::string& text) {
    return foundation::Data{std::vector<std::uint8_t>(text.begin(), text.end())};
}

class JournalTest : public ::testing::Test {
protected:
    std::unique_ptr<Journal> open() {
        auto journal = Journal::open(folder.path(), token, 4000);
        EXPECT_TRUE(journal) << (journal ? "" : journal.error().message);
        return journal ? std::move(*journal) : nullptr;
    }
    std::filesystem::path version(std::uint64_t sequence, bool after) const {
        return folder.path() / device::journalVersionName(sequence, after);
    }
    std::string fileText() const {
        return *foundation::FileSystem::read(folder.path() / device::journalFileName, 1 << 30);
    }
    // Counts line ends, so a last line without its newline would not be counted.
    long linesInFile() const {
        std::string text = fileText();
        return std::count(text.begin(), text.end(), '\n');
    }

    testsupport::TemporaryFolder folder;
};

TEST_F(JournalTest, NumbersEventsItsOwnWayAndKeepsThemAcrossAReopen) {
    {
        auto journal = open();
        journal->add(event(Recorder::kindDarwinNotification, "lan.kavor.velmo/ReloadPrefs"));
        std::string line = journal->add(event(Recorder::kindProcessSpawned, "/usr/bin/killall"));
        json parsed = json::parse(line);
        EXPECT_EQ(parsed["sequence"], 2);
        EXPECT_EQ(parsed["uptime"], 1000) << "milliseconds since the boot the journal was given";
        EXPECT_EQ(parsed["process"], "velmo-settings");
    }
    auto reopened = open();
    ASSERT_EQ(reopened->entries().size(), 2u);
    EXPECT_EQ(json::parse(reopened->entries().back().line)["name"], "/usr/bin/killall");
    EXPECT_EQ(json::parse(reopened->add(event(Recorder::kindSound, "1519")))["sequence"], 3)
        << "numbering goes on after a reboot";
    EXPECT_EQ(linesInFile(), 3);
}

TEST_F(JournalTest, KeepsOnlyTheNewestEventsInMemoryAndInTheFile) {
    {
        auto journal = open();
        // With a capacity of C the indexes run from 0 to 2C + 9, so the C newest are C + 10 to 2C
        // + 9, and the front entry after the reopen must be "impact C + 10".
        for (std::size_t index = 0; index < 2 * Journal::capacity + 10; ++index)
            journal->add(event(Recorder::kindHaptic, "impact " + std::to_string(index)));
        EXPECT_EQ(journal->entries().size(), Journal::capacity);
    }
    auto reopened = open();
    ASSERT_EQ(reopened->entries().size(), Journal::capacity);
    EXPECT_EQ(json::parse(reopened->entries().front().line)["name"],
              "impact " + std::to_string(Journal::capacity + 10));
    EXPECT_EQ(linesInFile(), static_cast<long>(Journal::capacity));
}

TEST_F(JournalTest, SkipsLinesThatAreNotItsEvents) {
    std::filesystem::create_directories(folder.path());
    // One line to keep, then one for each way of being refused: no JSON, JSON that is no object, a
    // negative sequence, and a 2 after the 4, which breaks the growing order. The next event must
    // get 5, so refused lines do not move the counter.
    std::ofstream(folder.path() / device::journalFileName)
        << "{\"sequence\":4,\"kind\":\"sound\",\"name\":\"1519\"}\n"
        << "not json\n"
        << "[1,2]\n"
        << "{\"sequence\":-1,\"kind\":\"sound\"}\n"
        << "{\"sequence\":2,\"kind\":\"sound\",\"name\":\"out of order\"}\n";
    auto journal = open();
    ASSERT_EQ(journal->entries().size(), 1u);
    EXPECT_EQ(journal->entries().front().sequence, 4u);
    EXPECT_EQ(json::parse(journal->add(event(Recorder::kindSound, "1")))["sequence"], 5);
}

TEST_F(JournalTest, KeepsTheVersionsOfAWriteAndGivesTheirSizes) {
    auto journal = open();
    json written = json::parse(journal->add(event(
        Recorder::kindFileWritten, "/var/mobile/Library/Preferences/x.plist",
        Dictionary{
            {"existed", true}, {"before", bytes("old")}, {"after", bytes("newer")}, {"other", "kept"}})));
    // The contents go to version files and the line keeps only their lengths: "old" becomes 3 and
    // "newer" 5. Details that are no version pass through as they were.
    EXPECT_EQ(written["details"], (json{{"existed", true}, {"before", 3}, {"after", 5}, {"other", "kept"}}));
    std::uint64_t sequence = written["sequence"];
    EXPECT_EQ(*foundation::FileSystem::read(version(sequence, false), 100), "old");
    EXPECT_EQ(*foundation::FileSystem::read(version(sequence, true), 100), "newer");

    // A new file has no version before, and a value of another type is no version.
    json created = json::parse(
        journal->add(event(Recorder::kindFileWritten, "/var/mobile/y.plist",
                           Dictionary{{"existed", false}, {"before", "text"}, {"after", bytes("made")}})));
    // The value of the wrong type is dropped from the line too, not passed on as text where a size
    // belongs.
    EXPECT_FALSE(created["details"].contains("before"));
    EXPECT_FALSE(std::filesystem::exists(version(created["sequence"], false)));
    // Only file writes carry versions.
    json posted = json::parse(
        journal->add(event(Recorder::kindDarwinNotification, "n", Dictionary{{"after", bytes("x")}})));
    EXPECT_FALSE(std::filesystem::exists(version(posted["sequence"], true)));
}

TEST_F(JournalTest, VersionsGoWithTheirEventsAndBeyondTheBudget) {
    const std::string large(Recorder::fileVersionLimit, 'x');
    std::uint64_t first = 0;
    {
        auto journal = open();
        // For versions of L bytes and a budget of B, B / L + 1 of them already exceed B, and this
        // writes one more. With B = 10 and L = 4 that is 2 + 2 = 4 writes, 16 bytes, so the first
        // cannot stay.
        std::size_t writes = Journal::versionBudget / large.size() + 2;
        for (std::size_t index = 0; index < writes; ++index) {
            json line = json::parse(journal->add(event(Recorder::kindFileWritten, "/var/mobile/big.plist",
                                                       Dictionary{{"after", bytes(large)}})));
            if (index == 0)
                first = line["sequence"];
        }
        EXPECT_FALSE(std::filesystem::exists(version(first, true))) << "the oldest version went over budget";
        EXPECT_TRUE(std::filesystem::exists(version(first + writes - 1, true)));
        // Fills the journal with events that carry no version, so that even the last write drops
        // out of the entries and its file must go with it.
        for (std::size_t index = 0; index < Journal::capacity; ++index)
            journal->add(event(Recorder::kindSound, "1"));
    }
    // Every write has left the journal, so no version is left either, also after a reopen.
    auto reopened = open();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "versions"));
}

TEST_F(JournalTest, AClearForgetsEverythingAndIsItselfTheFirstLine) {
    auto journal = open();
    json written = json::parse(journal->add(
        event(Recorder::kindFileWritten, "/var/mobile/x.plist", Dictionary{{"after", bytes("new")}})));
    // The clearing line goes on with the numbering instead of starting again at 1, and replaces
    // the earlier entries in memory and in the file alike.
    json cleared = json::parse(journal->clear());
    EXPECT_EQ(cleared["kind"], Recorder::kindCleared);
    EXPECT_GT(cleared["sequence"], written["sequence"]) << "the page tells new events by a growing sequence";
    EXPECT_FALSE(std::filesystem::exists(version(written["sequence"], true)));
    ASSERT_EQ(journal->entries().size(), 1u);
    EXPECT_EQ(fileText(), journal->entries().front().line + "\n");
}

TEST_F(JournalTest, NeverKeepsTheTokenOrAnOversizedLine) {
    auto journal = open();
    std::string secret = json::parse(journal->add(
        event(Recorder::kindURLOpened, std::string("http://127.0.0.1:1/?token=") + token)))["name"];
    EXPECT_EQ(secret, "http://127.0.0.1:1/?token=[token]");

    // The name survives but the 100000 characters of details do not: they give way to an "elided"
    // text, so the line is still valid JSON rather than cut off at the limit.
    std::string line = journal->add(event(Recorder::kindDistributedNotification, "big",
                                          Dictionary{{"userInfo", std::string(100000, 'x')}}));
    EXPECT_LE(line.size(), Journal::maximumLineBytes);
    EXPECT_EQ(json::parse(line)["name"], "big");
    EXPECT_TRUE(json::parse(line)["details"]["elided"].is_string());
    EXPECT_EQ(fileText().find(token), std::string::npos);
}

} // namespace
