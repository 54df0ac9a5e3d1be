#pragma once

// One temporary device root for a whole fuzzing run, made current and removed at exit;
// each input replaces the files it needs. No URL load of the run leaves the machine.

#include "platform/foundation/DeviceRoot.h"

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
            (std::filesystem::temp_directory_path() / ("velmo-fuzz-" + std::string(name) + "-XXXXXX"))
                .string();
        root_ = ::mkdtemp(pattern.data());
        (void)foundation::DeviceRoot::createLayout(root_);
        foundation::DeviceRoot::setCurrent(root_);
        keepURLLoadsOnTheMachine();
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
    // A bundle folder whose "Root.plist" holds the bytes, with a small English table.
    static std::filesystem::path writeSpecifierBundle(const std::filesystem::path& folder,
                                                      std::string_view specifiers) {
        writeHostFile(folder / "Root.plist", specifiers);
        writeHostFile(folder / "en.lproj" / "Root.strings", "\"Title\" = \"Shown title\";\n");
        return folder;
    }

private:
    // Inputs name addresses (a credit row fetches the picture its specifier names): every
    // load goes through a proxy on a closed loopback port instead, which refuses it.
    static void keepURLLoadsOnTheMachine() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::setenv(name, "http://127.0.0.1:9", 1);
        for (const char* name : {"no_proxy", "NO_PROXY"})
            ::unsetenv(name);
    }

    std::filesystem::path root_;
};

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzing
