#pragma once

// A device root of a benchmark's own, made current: the standard layout, the built
// VelmoPrefs bundle and its Settings entry installed, notifications in process. The
// folder goes with the object.

#include "tests/support/TemporaryFolder.h"

#include <filesystem>

namespace bench {

class BenchDevice {
public:
    // bundle: the built "VelmoPrefs.bundle"; entry: its Settings entry file.
    BenchDevice(const std::filesystem::path& bundle, const std::filesystem::path& entry);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    const std::filesystem::path& root() const { return folder_.path(); }

private:
    testsupport::TemporaryFolder folder_;
};

} // namespace bench
