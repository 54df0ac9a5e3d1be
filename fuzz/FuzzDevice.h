#pragma once

// One temporary device root for a whole fuzzing run, made current and removed at exit;
// each input replaces the files it needs. Notifications stay in the process.

#include "platform/foundation/DeviceRoot.h"
#include "platform/notify/NotificationTransport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzing {

class FuzzDevice {
public:
    explicit FuzzDevice(std::string_view name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("velmo-fuzz-" + std::string(name) + "-XXXXXX")).string();
        root_ = ::mkdtemp(pattern.data());
        (void)foundation::DeviceRoot::createLayout(root_);
        foundation::DeviceRoot::setCurrent(root_);
        notify::NotificationTransport::useInProcess();
    }
    ~FuzzDevice() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    FuzzDevice(const FuzzDevice&) = delete;
    FuzzDevice& operator=(const FuzzDevice&) = delete;

    const std::filesystem::path& root() const { return root_; }

    static void writeHostFile(const std::filesystem::path& path, std::string_view bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static void writeDeviceFile(std::string_view devicePath, std::string_view bytes) {
        writeHostFile(*foundation::DeviceRoot::resolve(devicePath), bytes);
    }

private:
    std::filesystem::path root_;
};

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzing
