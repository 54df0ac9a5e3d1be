#pragma once

// The files written by others that the tests read. They live beside the repository,
// so a clone elsewhere has none: tests that need them skip then.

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

// A fixture whose tests skip, with the reason, when the real files are absent.
class RealFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(realFixturesFolder()))
            GTEST_SKIP() << "real fixture files are absent: expected beside the repository in "
                            "../shared/fixtures/real";
    }

    static std::filesystem::path realFixture(std::string_view name) { return realFixturesFolder() / name; }
};

} // namespace testsupport
