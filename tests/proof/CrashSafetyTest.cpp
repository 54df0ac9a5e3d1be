// A writer killed with SIGKILL at random moments while it saves a preference file over
// and over: after every kill the file holds one whole generation, never an older one than
// before, never a partial or empty file, and nothing beside it that a reader would take
// for it. Temporary files a kill leaves behind are removed by a later write.

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/proof/ProofFile.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using proof::ProofFile;
namespace fs = std::filesystem;

namespace {

constexpr int killDelayMaximumMicroseconds = 100000;
// A writer that completes no save between kills this many times in a row is stuck.
constexpr int killsWithoutProgressAllowed = 200;

bool isTemporaryName(const std::string& name) {
    return name.starts_with(".velmo-") && name.ends_with(".tmp");
}

// The writer program in a child process whose standard output is a pipe to the test.
class WriterProcess {
public:
    WriterProcess(const fs::path& root, const ProofFile& file, std::int64_t first, std::int64_t last) {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        const std::string kind = file.name(), from = std::to_string(first), to = std::to_string(last);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            const char* arguments[] = {PROOF_WRITER, root.c_str(), kind.c_str(),
                                       from.c_str(), to.c_str(),   nullptr};
            ::execv(PROOF_WRITER, const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        ::close(ends[1]);
        output_ = ends[0];
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    ~WriterProcess() {
        killAndReap();
        if (output_ >= 0)
            ::close(output_);
    }

    // True once the writer said it starts saving.
    bool waitUntilSaving() {
        pollfd ready{output_, POLLIN, 0};
        char byte = 0;
        return pid_ > 0 && ::poll(&ready, 1, 30000) == 1 && ::read(output_, &byte, 1) == 1 && byte == 'r';
    }

    void killAndReap() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

class CrashSafetyTest : public ::testing::TestWithParam<ProofFile::Kind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(folder.path()).ok());
        foundation::DeviceRoot::setCurrent(folder.path());
    }

    fs::path target() const { return *foundation::DeviceRoot::resolve(file.devicePath()); }

    // The generation the file holds now; none while no save has completed. Fails the test
    // when the file is there but is not exactly one generation.
    std::optional<std::int64_t> storedGeneration() const {
        const foundation::PropertyListRead read = foundation::PropertyListFile::readHost(target());
        if (read.status == foundation::PropertyListRead::Status::Missing)
            return std::nullopt;
        EXPECT_TRUE(read.hasDictionary()) << "the file is partial, empty or not a property list";
        const foundation::Result<std::string> bytes =
            foundation::FileSystem::read(target(), foundation::PropertyList::maxBytes);
        EXPECT_TRUE(bytes && bytes->starts_with(file.signature()))
            << "the file is not in the form its contents need";
        const std::optional<std::int64_t> generation = file.generationIn(read.dictionary);
        EXPECT_TRUE(generation) << "the file holds no whole generation";
        return generation;
    }

    // The temporary files beside the target; fails on anything else a reader could mistake.
    int temporaryFilesBeside() const {
        int temporary = 0;
        for (const auto& entry : fs::directory_iterator(target().parent_path())) {
            const std::string name = entry.path().filename().string();
            if (isTemporaryName(name))
                ++temporary;
            else
                EXPECT_EQ(entry.path(), target()) << "unexpected file beside the target";
        }
        return temporary;
    }

    testsupport::TemporaryFolder folder;
    ProofFile file{GetParam()};
};

TEST_P(CrashSafetyTest, AKilledWriterLeavesTheOldOrTheNewFile) {
    // Kill moments depend on timing too, so a seed would not replay a run: none is kept.
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> killDelay(0, killDelayMaximumMicroseconds);

    std::optional<std::int64_t> stored;
    int kills = 0, killsWithoutProgress = 0, mostTemporaryFiles = 0;
    const std::int64_t saves = file.generations();
    while (stored.value_or(-1) < saves - 1) {
        const std::int64_t first = stored.value_or(-1) + 1;
        {
            WriterProcess writer(folder.path(), file, first, saves - 1);
            ASSERT_TRUE(writer.waitUntilSaving()) << "the writer did not start";
            std::this_thread::sleep_for(std::chrono::microseconds(killDelay(random)));
            writer.killAndReap();
        }
        ++kills;
        const std::optional<std::int64_t> now = storedGeneration();
        if (HasFailure())
            return;
        ASSERT_GE(now.value_or(-1), stored.value_or(-1)) << "the file went back to an older generation";
        killsWithoutProgress = now == stored ? killsWithoutProgress + 1 : 0;
        ASSERT_LT(killsWithoutProgress, killsWithoutProgressAllowed) << "the writer makes no progress";
        stored = now;
        mostTemporaryFiles = std::max(mostTemporaryFiles, temporaryFilesBeside());
    }
    std::cout << file.name() << ": " << saves << " saves, " << kills << " kills, at most "
              << mostTemporaryFiles << " temporary files left beside the file\n";
}

// A temporary file older than a minute belongs to a writer that died; a younger one may
// be another writer's that is still under way.
TEST_P(CrashSafetyTest, TheNextWriteRemovesStaleTemporaryFilesOnly) {
    const fs::path folderOfTarget = target().parent_path();
    const fs::path stale = folderOfTarget / ".velmo-0123456789abcdef.tmp";
    const fs::path fresh = folderOfTarget / ".velmo-fedcba9876543210.tmp";
    const fs::path unrelated = folderOfTarget / "notes.tmp";
    for (const fs::path& path : {stale, fresh, unrelated})
        ASSERT_TRUE(foundation::FileSystem::writeAtomically(path, "partial").ok());
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(2));

    // Generations in order, as an Append merge builds each on the one before.
    for (std::int64_t generation = 0; generation <= 7; ++generation)
        file.save(generation);

    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_EQ(storedGeneration(), 7);
}

INSTANTIATE_TEST_SUITE_P(EveryPreferenceFile, CrashSafetyTest, ::testing::ValuesIn(ProofFile::allKinds()),
                         [](const ::testing::TestParamInfo<ProofFile::Kind>& info) {
                             return ProofFile(info.param).name();
                         });

} // namespace
