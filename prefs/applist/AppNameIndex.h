#pragma once

// An application list (bundle identifier to display name) prepared once for the screens
// that sort and search it by name: the picker and the import screen. Names are ordered
// by ICU's "zh_CN" collation (pinyin for Han, which comes before Latin) from sort keys
// built once per list, and searched as lower-cased plain substrings. A name that is not
// a string counts as empty text.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AppNameIndex {
public:
    AppNameIndex() = default;
    explicit AppNameIndex(const foundation::Dictionary& appList);

    // The identifiers of list ordered by their names; names that collate equal keep the
    // order of their identifiers. Entries of the indexed list reuse its order; a list
    // with any other entry is indexed on its own.
    std::vector<std::string> sortedIdentifiers(const foundation::Dictionary& list) const;

    // Every entry of the indexed list whose lower-cased name contains the lower-cased
    // text as a literal substring, with its own identifier and name. Identifiers are not
    // searched; an empty text matches every entry.
    foundation::Dictionary entriesWithNameContaining(std::string_view text) const;

    // The text lower-cased as the platform's lowercaseString does (full Unicode case
    // mapping, independent of the language).
    static std::string lowerCased(std::string_view text);

private:
    struct Entry {
        std::string identifier;
        foundation::Value name;
        std::string lowerCasedName;
    };

    bool isIndexed(const std::string& identifier, const foundation::Value& name) const;

    // The list itself (shared), which sortedIdentifiers() answers without a lookup.
    foundation::Dictionary indexedList_;
    // In name order.
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> positions_;
};
