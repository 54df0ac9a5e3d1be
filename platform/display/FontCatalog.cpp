#include "platform/display/FontCatalog.h"

#include "platform/uikit/CTFontManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace display {

namespace {

// PostScript names in the order the page first met them; a font's number is its place
// here plus one.
std::vector<std::string>& knownFonts() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

std::optional<std::uint64_t> FontCatalog::identifierOf(std::string_view postScriptName) {
    if (postScriptName.empty() || !CTFontManager::fileOfRegisteredFont(postScriptName)) {
        return std::nullopt;
    }
    auto& names = knownFonts();
    auto found = std::find(names.begin(), names.end(), postScriptName);
    if (found == names.end()) {
        found = names.insert(names.end(), std::string(postScriptName));
    }
    return static_cast<std::uint64_t>(found - names.begin()) + 1;
}

std::optional<std::filesystem::path> FontCatalog::fileOf(std::uint64_t identifier) {
    const auto& names = knownFonts();
    if (identifier == 0 || identifier > names.size()) {
        return std::nullopt;
    }
    return CTFontManager::fileOfRegisteredFont(names[identifier - 1]);
}

} // namespace display
