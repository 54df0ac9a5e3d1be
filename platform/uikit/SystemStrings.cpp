/*
 * Answers text lookups from one map per language, built from the library's tables at the first
 * lookup and kept for the rest of the process.
 */
#include "platform/uikit/SystemStrings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"
#include "platform/uikit/SystemStringTables.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

using Entries = foundation::StringTable::Entries;

// The parsed tables by language, made once.
const std::map<std::string, Entries, std::less<>>& tables() {
    // The initialiser of a local static runs once even when several threads arrive together, and
    // the map is const afterwards, so lookups take no lock.
    static const auto parsed = [] {
        std::map<std::string, Entries, std::less<>> byLanguage;
        for (std::size_t index = 0; index < systemStringTableCount; ++index) {
            const SystemStringTable& table = systemStringTables[index];
            // A table that fails to parse is stored empty, so its language misses every key and
            // localized() moves on to its next choice.
            byLanguage[std::string(table.language)] =
                foundation::StringTable::parse(table.bytes).value_or(Entries{});
        }
        return byLanguage;
    }();
    return parsed;
}

std::optional<std::string> lookUp(std::string_view language, std::string_view key) {
    const auto table = tables().find(language);
    if (table == tables().end())
        return std::nullopt;
    const auto entry = table->second.find(key);
    return entry == table->second.end() ? std::nullopt : std::optional<std::string>(entry->second);
}

} // namespace

std::string SystemStrings::localized(std::string_view key) {
    if (auto text = lookUp(foundation::Bundle::preferredLanguage(), key))
        return *text;
    if (auto text = lookUp("en", key))
        return *text;
    return std::string(key);
}
