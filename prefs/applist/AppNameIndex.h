#pragma once

// An application list (bundle identifier to display name) prepared once for the screens
// that sort and search it by name: the picker and the import screen. Names are ordered
// by ICU's "zh_CN" collation (pinyin for Han, which comes before Latin) from sort keys,
// and searched as lower-cased plain substrings. A name that is not a string counts as
// empty text.
//
// SpringBoard answers every request with the same list while no app changes, so the
// last prepared list is kept per thread: a list with the same entries takes it as it
// is, and one that differs takes the sort keys of the names it shares with it.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AppNameIndex {
public:
    using Identifiers = std::shared_ptr<const std::vector<std::string>>;

    AppNameIndex();
    explicit AppNameIndex(const foundation::Dictionary& appList);

    // The identifiers of list ordered by their names; names that collate equal keep the
    // order of their identifiers. Entries of the indexed list reuse its order (the
    // indexed list itself costs nothing); a list with any other entry is sorted on its
    // own. Never null.
    Identifiers sortedIdentifiers(const foundation::Dictionary& list) const;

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
        std::string sortKey;
    };
    // Never changed once built, so indexes of equal lists share it.
    struct Table {
        // In name order.
        std::vector<Entry> entries;
        // Positions in entries, in identifier order (the list's own order).
        std::vector<std::uint32_t> byIdentifier;
        Identifiers identifiers;
        // Every identifier and name in identifier order, each after its length, in one
        // block that a list is compared with from end to end; nullopt when a name is not text.
        std::optional<std::string> signature;
    };

    // The table of list; reused is the table whose keys may be taken over.
    static std::shared_ptr<const Table> build(const foundation::Dictionary& list, const Table* reused);
    static bool holdsExactly(const Table& table, const foundation::Dictionary& list);
    // Where table holds the entry (identifier, name), for entries looked up in identifier
    // order: cursor walks table's identifiers and never goes back.
    static std::optional<std::uint32_t> positionOf(const Table& table, const std::string& identifier,
                                                   const foundation::Value& name, std::size_t& cursor);

    // The list itself (shared), which sortedIdentifiers() answers without a lookup.
    foundation::Dictionary indexedList_;
    std::shared_ptr<const Table> table_;
};
