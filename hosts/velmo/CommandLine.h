#pragma once

// The arguments of one `velmo` command: options ("--name VALUE", "--flag") are taken
// out by name, wherever they stand, and what remains are the command's words.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

    // The value after "--name"; an error when "--name" is last.
    foundation::Result<std::optional<std::string>> takeOption(const std::string& name);
    bool takeFlag(const std::string& name);
    // "--help" or "-h", wherever it stands.
    bool takeHelp();
    // --root DIR, else the default device root (VELMO_ROOT, XDG_DATA_HOME).
    foundation::Result<std::filesystem::path> takeRoot();

    const std::vector<std::string>& words() const { return arguments_; }
    // An unknown option left among the words, if any.
    std::optional<std::string> firstUnknownOption() const;

private:
    std::vector<std::string> arguments_;
};

} // namespace launcher
