#pragma once

// A file read back by Python's plistlib, a reader independent of ours, as JSON (dates
// and data become text). What another program sees in our files.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace testsupport {

inline bool plistlibAvailable() {
    return std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0;
}

// The file's contents; none when plistlib cannot read it.
inline std::optional<nlohmann::json> readWithPlistlib(const std::filesystem::path& file) {
    std::string quoted = "'";
    for (char character : file.string())
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    quoted += "'";
    const std::string command = "python3 -c 'import json, plistlib, sys; "
                                "print(json.dumps(plistlib.load(open(sys.argv[1], \"rb\")), default=str))' " +
                                quoted + " 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    if (!output)
        return std::nullopt;
    std::string text;
    std::array<char, 65536> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), output)) > 0;)
        text.append(buffer.data(), got);
    if (::pclose(output) != 0)
        return std::nullopt;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_discarded() ? std::nullopt : std::optional(std::move(parsed));
}

} // namespace testsupport
