/*
 * Takes options out of the argument list by name, so that what is left are the command's own
 * words. Each take erases what it found, so firstUnknownOption is meaningful only after the known
 * options have been taken.
 */
#include "hosts/velmo/CommandLine.h"

#include "platform/foundation/DeviceRoot.h"

#include <algorithm>

namespace launcher {

using foundation::Error;

foundation::Result<std::optional<std::string>> CommandLine::takeOption(const std::string& name) {
    auto option = std::find(arguments_.begin(), arguments_.end(), name);
    if (option == arguments_.end())
        return std::optional<std::string>();
    if (option + 1 == arguments_.end())
        return Error{Error::Kind::Invalid, name + " needs a value"};
    // Copied before the erase, which invalidates the iterators.
    std::string value = *(option + 1);
    arguments_.erase(option, option + 2);
    return std::optional<std::string>(std::move(value));
}

bool CommandLine::takeFlag(const std::string& name) {
    auto flag = std::find(arguments_.begin(), arguments_.end(), name);
    if (flag == arguments_.end())
        return false;
    arguments_.erase(flag);
    return true;
}

bool CommandLine::takeHelp() {
    const bool help = takeFlag("--help");
    // -h is looked for first, so that both spellings are removed when both are given.
    return takeFlag("-h") || help;
}

foundation::Result<std::filesystem::path> CommandLine::takeRoot() {
    auto root = takeOption("--root");
    if (!root)
        return root.error();
    std::filesystem::path folder = root->value_or(foundation::DeviceRoot::defaultFolder().string());
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error || folder.empty())
        return Error{Error::Kind::Invalid, "not a usable device root: " + folder.string()};
    absolute = absolute.lexically_normal();
    // A trailing slash leaves no file name: /data/phone/ becomes /data/phone, so both spellings
    // give one path.
    return absolute.has_filename() ? absolute : absolute.parent_path();
}

std::optional<std::string> CommandLine::firstUnknownOption() const {
    for (const std::string& word : arguments_) {
        // A lone -- and words with one dash pass as words.
        if (word.size() > 2 && word.starts_with("--"))
            return word;
    }
    return std::nullopt;
}

} // namespace launcher
