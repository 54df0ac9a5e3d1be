#pragma once

// The options every device host takes, "--root DIR" and "--bus ADDRESS", and those a host
// adds of its own. Every option takes one value.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct HostOptions {
    std::filesystem::path root;
    std::optional<std::string> busAddress;

    // Another option goes to takeOther(option, value), which says whether it took it.
    // Nothing when an option is unknown or lacks its value.
    using OtherOption = std::function<bool(std::string_view option, std::string_view value)>;
    static std::optional<HostOptions> parse(int argc, char** argv, const OtherOption& takeOther = {});
};
