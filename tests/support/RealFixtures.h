#pragma once

// The files written by others that the tests read. They live beside the repository, so a
// clone elsewhere has none: tests that need them skip then, with the reason. CI always has
// them, so there (CI set) their absence fails the test instead of hiding it as a skip.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string_view>

namespace testsupport {

inline std::filesystem::path realFixturesFolder() {
    const char* source = std::getenv("VELMO_SOURCE_DIR");
    std::filesystem::path repository = source && *source ? source : VELMO_SOURCE_DIR;
    return repository / ".." / "shared" / "fixtures" / "real";
}

inline bool runsInCI() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string_view(ci) != "false" && std::string_view(ci) != "0";
}

// Ends the test at once where the real files are absent: skipped, or failed under CI.
#define VELMO_REQUIRE_REAL_FIXTURES()                                                                        \
    do {                                                                                                     \
        if (!std::filesystem::is_directory(::testsupport::realFixturesFolder())) {                           \
            if (::testsupport::runsInCI())                                                                   \
                GTEST_FAIL() << "real fixture files are absent under CI: expected beside the "               \
                                "repository in ../shared/fixtures/real";                                     \
            GTEST_SKIP() << "real fixture files are absent: expected beside the repository in "              \
                            "../shared/fixtures/real";                                                       \
        }                                                                                                    \
    } while (false)

// A fixture whose tests need the real files.
class RealFixtureTest : public ::testing::Test {
protected:
    void SetUp() override { VELMO_REQUIRE_REAL_FIXTURES(); }

    static std::filesystem::path realFixture(std::string_view name) { return realFixturesFolder() / name; }
};

} // namespace testsupport
