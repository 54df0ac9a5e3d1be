/*
 * Checks reading with a size limit, and writing and copying where a target changes as a whole or
 * not at all. Most tests write through FileSystem, then read the bytes back and list the folder,
 * so a wrong result and a leftover temporary file both show. Others look at the file mode, at
 * links standing where the target should be, at a reader running beside a writer, and at the
 * clearing of temporary files from writers that were killed. Each test has its own temporary
 * folder.
 */
#include "platform/foundation/FileSystem.h"

#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    fs::path path(const char* name) const { return folder_.path() / name; }

    void put(const fs::path& file, const std::string& bytes) const {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The limit of 1 MiB is above the largest file used here, 300 KiB. A failed read is recorded
    // as a test failure and gives an empty string, so the calling test goes on.
    std::string contents(const fs::path& file) const {
        Result<std::string> bytes = FileSystem::read(file, 1 << 20);
        EXPECT_TRUE(bytes.ok()) << bytes.error().message;
        return bytes.ok() ? *bytes : std::string();
    }

    // Every entry of a folder, so a test sees a temporary file left behind.
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted before tests compare
        // them with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(FileSystemTest, ReadTellsMissingTooLargeAndNotAFileApart) {
    put(path("file"), "12345");
    fs::create_directory(path("folder"));
    struct Case {
        fs::path file;
        std::size_t maxBytes;
        std::optional<Error::Kind> error;
    };
    // The limit is inclusive: five bytes pass with a maximum of 5 and are TooLarge with 4. A path
    // that goes through a plain file counts as Missing, while a folder exists but is Unreadable.
    const Case cases[] = {
        {path("file"), 5, std::nullopt},
        {path("file"), 4, Error::Kind::TooLarge},
        {path("absent"), 5, Error::Kind::Missing},
        {path("file") / "below-a-file", 5, Error::Kind::Missing},
        {path("folder"), 5, Error::Kind::Unreadable},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file.string() + " max " + std::to_string(test.maxBytes));
        Result<std::string> bytes = FileSystem::read(test.file, test.maxBytes);
        std::string taken;
        // Both ways of reading have to agree on each case, in the bytes as well as in the kind of
        // error.
        Result<void> inPieces = FileSystem::readInPieces(test.file, test.maxBytes,
                                                         [&](std::string_view piece) { taken += piece; });
        if (test.error) {
            ASSERT_FALSE(bytes.ok());
            EXPECT_EQ(bytes.error().kind, *test.error);
            ASSERT_FALSE(inPieces.ok());
            EXPECT_EQ(inPieces.error().kind, *test.error);
        } else {
            ASSERT_TRUE(bytes.ok()) << bytes.error().message;
            EXPECT_EQ(*bytes, "12345");
            ASSERT_TRUE(inPieces.ok()) << inPieces.error().message;
            EXPECT_EQ(taken, "12345");
        }
    }
}

TEST_F(FileSystemTest, ReadsFilesLargerThanOneBufferAndEmptyFiles) {
    std::string large(300 * 1024, 'x');
    // A different last byte makes a cut or shifted end visible, which a run of equal letters would
    // partly hide.
    large.back() = 'y';
    put(path("large"), large);
    put(path("empty"), "");
    EXPECT_EQ(contents(path("large")), large);
    EXPECT_EQ(contents(path("empty")), "");
    for (const char* name : {"large", "empty"}) {
        std::string taken;
        int pieces = 0;
        ASSERT_TRUE(FileSystem::readInPieces(path(name), large.size(), [&](std::string_view piece) {
                        taken += piece;
                        ++pieces;
                    }).ok());
        EXPECT_EQ(taken, contents(path(name))) << name;
        // The right side is true only for the large file. So the large file has to arrive in more
        // than one piece, and the empty one in at most one.
        EXPECT_EQ(pieces > 1, taken.size() == large.size()) << name;
    }
}

TEST_F(FileSystemTest, WriteCreatesFoldersReplacesAndLeavesNoTemporaryFile) {
    // Neither "new" nor "folders" exists yet, so the first write has to make both.
    fs::path target = path("new/folders/file.plist");
    ASSERT_TRUE(FileSystem::writeAtomically(target, "first").ok());
    ASSERT_TRUE(FileSystem::writeAtomically(target, "second").ok());
    EXPECT_EQ(contents(target), "second");
    // This form takes the content in parts and writes them in order as one file.
    ASSERT_TRUE(FileSystem::writeAtomically(target, std::vector<std::string_view>{"thi", "", "rd"}).ok());
    EXPECT_EQ(contents(target), "third");
    EXPECT_EQ(entries(target.parent_path()), std::vector<std::string>{"file.plist"});
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // Only the owner's read and write bits are checked; the rest of the mode is left open.
    EXPECT_EQ(status.st_mode & 0600, 0600u);
}

TEST_F(FileSystemTest, FailedWriteReturnsAnErrorAndLeavesNothingBehind) {
    put(path("a-file"), "keep");
    // The parent of this target is a plain file, so no folder can be made there.
    EXPECT_FALSE(FileSystem::writeAtomically(path("a-file") / "below", "x").ok());
    fs::create_directory(path("occupied"));
    put(path("occupied") / "inside", "keep");
    // A folder stands at the target and a file cannot take its place. The listing below shows that
    // the attempt left no temporary file.
    EXPECT_FALSE(FileSystem::writeAtomically(path("occupied"), "x").ok());
    EXPECT_EQ(entries(folder_.path()), (std::vector<std::string>{"a-file", "occupied"}));
    EXPECT_EQ(contents(path("a-file")), "keep");
}

TEST_F(FileSystemTest, ConcurrentReaderSeesTheWholeOldOrTheWholeNewContent) {
    // The two contents differ in letter and in length, 65536 against 16391 bytes, so a mixture or
    // a cut read equals neither.
    const std::string older(64 * 1024, 'o');
    const std::string newer(16 * 1024 + 7, 'n');
    fs::path target = path("shared.plist");
    // The file exists before the reader starts, so a read that fails at all can count as torn.
    ASSERT_TRUE(FileSystem::writeAtomically(target, older).ok());

    std::atomic<bool> writing = true;
    std::atomic<int> reads = 0, torn = 0;
    std::thread reader([&] {
        while (writing) {
            Result<std::string> bytes = FileSystem::read(target, 1 << 20);
            if (!bytes.ok() || (*bytes != older && *bytes != newer))
                ++torn;
            ++reads;
        }
    });
    // Even rounds write the newer content and odd ones the older. As the file starts with the
    // older, every round changes it.
    for (int round = 0; round < 200; ++round)
        ASSERT_TRUE(FileSystem::writeAtomically(target, round % 2 ? older : newer).ok());
    // The reader loops until this is cleared, so join would never return if it came first.
    writing = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(FileSystemTest, CopyKeepsTheBytesOfThatMomentAndReplacesAnOlderCopy) {
    put(path("source"), "first");
    ASSERT_TRUE(FileSystem::copyAtomically(path("source"), path("copy")).ok());
    // Changing the source after the copy shows that the two do not share their content.
    ASSERT_TRUE(FileSystem::writeAtomically(path("source"), "second").ok());
    EXPECT_EQ(contents(path("copy")), "first");
    ASSERT_TRUE(FileSystem::copyAtomically(path("source"), path("copy")).ok());
    EXPECT_EQ(contents(path("copy")), "second");
    // A copy that fails has to leave the earlier copy as it was.
    EXPECT_FALSE(FileSystem::copyAtomically(path("absent"), path("copy")).ok());
    EXPECT_EQ(contents(path("copy")), "second");
    EXPECT_EQ(entries(folder_.path()), (std::vector<std::string>{"copy", "source"}));
}

// lstat describes a link itself, not its target. The mask drops the file type and keeps the
// permission bits. The status starts zeroed, so a failed call gives 0.
mode_t modeOf(const fs::path& file) {
    struct stat status {};
    ::lstat(file.c_str(), &status);
    return status.st_mode & 07777;
}

TEST_F(FileSystemTest, ARewrittenFileKeepsItsMode) {
    for (mode_t mode : {0600, 0640, 0644, 0755, 0444}) {
        SCOPED_TRACE(mode);
        fs::path target = path("kept.plist");
        put(target, "old");
        // Set after the old content is written, because 0444 takes away the right to open the file
        // for writing. Replacing such a file still works, as that depends on the folder's
        // permissions.
        fs::permissions(target, static_cast<fs::perms>(mode));
        ASSERT_TRUE(FileSystem::writeAtomically(target, "new").ok());
        EXPECT_EQ(contents(target), "new");
        EXPECT_EQ(modeOf(target), mode);
        fs::remove(target);
    }
    auto folder = FolderHandle::atHostPath(folder_.path());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(FileSystem::writeAtomically(*folder, "private.json", "secret", 0600));
    EXPECT_EQ(modeOf(path("private.json")), 0600u);
    // No mode is given here, so the 0600 of the existing file has to carry over to its
    // replacement.
    ASSERT_TRUE(FileSystem::writeAtomically(*folder, "private.json", "still secret"));
    EXPECT_EQ(modeOf(path("private.json")), 0600u);
}

TEST_F(FileSystemTest, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
    testsupport::TemporaryFolder outside;
    put(outside.path() / "canary", "canary");
    fs::create_symlink(outside.path() / "canary", path("to-file"));
    // Writing through this link would create "absent" in the outside folder, which the last line
    // checks for.
    fs::create_symlink(outside.path() / "absent", path("dangling"));
    for (const char* name : {"to-file", "dangling"}) {
        ASSERT_TRUE(FileSystem::writeAtomically(path(name), "ours").ok()) << name;
        EXPECT_FALSE(fs::is_symlink(path(name))) << name;
        EXPECT_EQ(contents(path(name)), "ours");
    }
    EXPECT_EQ(contents(outside.path() / "canary"), "canary");
    EXPECT_FALSE(fs::exists(outside.path() / "absent"));
}

// Temporary files of killed writers: a write clears only those older than a minute (a
// younger one may be another writer's), a boot clears them all; nothing else goes.
TEST_F(FileSystemTest, LeftTemporaryFilesGoOnAWriteWhenOldAndOnABootAtOnce) {
    const std::string young = ".velmo-00000000000000aa.tmp", old = ".velmo-00000000000000bb.tmp";
    put(path(young.c_str()), "half");
    put(path(old.c_str()), "half");
    // Five minutes is past the one minute limit, so the next write may clear this file. The young
    // one was made just now and has to stay.
    fs::last_write_time(path(old.c_str()), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    // These three must outlive both cleanups: the first has another ending, and the folder and the
    // link have fitting names but are not plain files.
    put(path(".velmo-notes.txt"), "not a temporary file");
    fs::create_directory(path(".velmo-00000000000000cc.tmp"));
    fs::create_symlink("/etc/hostname", path(".velmo-00000000000000dd.tmp"));

    ASSERT_TRUE(FileSystem::writeAtomically(path("file"), "x").ok());
    EXPECT_TRUE(fs::exists(path(young.c_str())));
    EXPECT_FALSE(fs::exists(path(old.c_str())));

    auto folder = FolderHandle::atHostPath(folder_.path());
    ASSERT_TRUE(folder);
    // Age does not matter here, so the young file goes as well.
    FileSystem::removeLeftTemporaryFiles(*folder);
    EXPECT_EQ(entries(folder_.path()),
              (std::vector<std::string>{".velmo-00000000000000cc.tmp", ".velmo-00000000000000dd.tmp",
                                        ".velmo-notes.txt", "file"}));
}

} // namespace
