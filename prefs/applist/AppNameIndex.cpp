/*
 * Turns an app list into an immutable table in name order and answers sorting and searching from
 * it. Building computes a collation key and a lower-cased name for each entry, or copies both from
 * an older table that holds the same identifier and name. The constructor first compares its list
 * with the last table made on the thread and shares that table when nothing differs. Lookups step
 * through list and table side by side, so both must run in identifier order.
 */
#include "prefs/applist/AppNameIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

namespace {

// The result points into name's own string, so it is valid only while that value lives unchanged.
std::string_view nameText(const foundation::Value& name) {
    const std::string* text = name.asString();
    return text ? std::string_view(*text) : std::string_view();
}

// ICU's collators and case maps are not safe to share between threads, so each thread
// gets its own. Null when ICU lacks the data, which leaves the names as they are.
icu::Collator* chineseCollator() {
    // The initialiser runs once per thread, so a failure is remembered as null and not tried
    // again.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("zh", "CN"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return collator.get();
}

struct CaseMapClose {
    void operator()(UCaseMap* caseMap) const { ucasemap_close(caseMap); }
};

UCaseMap* rootCaseMap() {
    thread_local std::unique_ptr<UCaseMap, CaseMapClose> caseMap = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The root locale (""): no language's special rules, as lowercaseString.
        std::unique_ptr<UCaseMap, CaseMapClose> made(ucasemap_open("", 0, &status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return caseMap.get();
}

// Bytes that compare (as unsigned bytes) in the order the collator compares the names.
// utf16 is scratch space, reused from name to name.
std::string sortKey(std::string_view name, std::u16string& utf16) {
    icu::Collator* collator = chineseCollator();
    // Without a collator the name's own bytes become the key, which gives plain byte order.
    if (collator == nullptr)
        return std::string(name);
    // UTF-16 never needs more units than UTF-8 has bytes.
    utf16.resize(name.size());
    int32_t utf16Length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Ill-formed UTF-8 becomes U+FFFD, so a damaged name still gets a key.
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
    // A first guess at the size. getSortKey returns the length it needs even when the buffer is
    // too small: for a 50-byte key the first pass returns 50, the string grows to 50, and the
    // second pass fills it.
    std::string key(32, '\0');
    for (;;) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(key.data());
        auto length =
            collator->getSortKey(utf16.data(), utf16Length, bytes, static_cast<int32_t>(key.size()));
        bool fits = length <= static_cast<int32_t>(key.size());
        key.resize(static_cast<std::size_t>(length));
        if (fits)
            return key;
    }
}

// One shared empty vector, so a default index can return a non-null result without allocating each
// time.
AppNameIndex::Identifiers noIdentifiers() {
    static const AppNameIndex::Identifiers none = std::make_shared<const std::vector<std::string>>();
    return none;
}

using Length = std::uint32_t;

// Writes a four-byte length in the machine's own byte order, then the text, so "ab" takes six
// bytes. The length keeps the pair "ab", "c" distinct from "a", "bc". The text's size must fit in
// 32 bits, which signatureOf checks beforehand.
void appendSigned(std::string& signature, std::string_view text) {
    auto length = static_cast<Length>(text.size());
    signature.append(reinterpret_cast<const char*>(&length), sizeof length);
    signature.append(text);
}

// True, and rest moved past it, when rest starts with text as appendSigned wrote it.
bool takeSigned(std::string_view& rest, std::string_view text) {
    Length length;
    // Checked before the copy and the substring, so neither reads past the end of rest.
    if (rest.size() < sizeof length + text.size())
        return false;
    std::memcpy(&length, rest.data(), sizeof length);
    if (length != text.size() || rest.substr(sizeof length, text.size()) != text)
        return false;
    rest.remove_prefix(sizeof length + text.size());
    return true;
}

// The first pass rejects what cannot be signed and adds up the exact size; the second writes into
// one reservation. A five-byte identifier with a three-byte name takes 8 + 5 + 3 = 16 bytes.
std::optional<std::string> signatureOf(const foundation::Dictionary::Storage& contents) {
    std::size_t size = 0;
    for (const auto& [identifier, name] : contents) {
        const std::string* text = name.asString();
        if (text == nullptr || identifier.size() > UINT32_MAX || text->size() > UINT32_MAX)
            return std::nullopt;
        size += 2 * sizeof(Length) + identifier.size() + text->size();
    }
    std::string signature;
    signature.reserve(size);
    for (const auto& [identifier, name] : contents) {
        appendSigned(signature, identifier);
        appendSigned(signature, *name.asString());
    }
    return signature;
}

} // namespace

AppNameIndex::AppNameIndex()
    : table_(std::make_shared<const Table>(Table{{}, {}, noIdentifiers(), std::nullopt})) {}

AppNameIndex::AppNameIndex(const foundation::Dictionary& appList) : indexedList_(appList) {
    thread_local std::shared_ptr<const Table> last;
    if (last && holdsExactly(*last, appList)) {
        table_ = last;
        return;
    }
    // The old table stays owned by last while build copies from it, and is let go only by the
    // assignment that follows.
    table_ = build(appList, last.get());
    last = table_;
}

std::shared_ptr<const AppNameIndex::Table> AppNameIndex::build(const foundation::Dictionary& list,
                                                               const Table* reused) {
    const foundation::Dictionary::Storage& contents = list.contents();
    std::vector<Entry> entries;
    entries.reserve(contents.size());
    std::u16string utf16;
    std::size_t cursor = 0;
    for (const auto& [identifier, name] : contents) {
        // One cursor serves the whole loop, so matching against the old table takes a single pass
        // over it. A renamed app is not found and gets fresh keys.
        std::optional<std::uint32_t> known =
            reused ? positionOf(*reused, identifier, name, cursor) : std::nullopt;
        if (known) {
            const Entry& entry = reused->entries[*known];
            entries.push_back({identifier, name, entry.lowerCasedName, entry.sortKey});
        } else {
            entries.push_back({identifier, name, lowerCased(nameText(name)), sortKey(nameText(name), utf16)});
        }
    }
    // The list iterates by identifier, so a stable sort breaks ties by identifier.
    std::vector<std::uint32_t> order(entries.size());
    // Sorts positions instead of the entries themselves, which keeps the identifier order
    // available for byIdentifier below.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].sortKey < entries[b].sortKey;
    });
    auto table = std::make_shared<Table>();
    auto identifiers = std::make_shared<std::vector<std::string>>();
    table->entries.reserve(entries.size());
    table->byIdentifier.resize(entries.size());
    identifiers->reserve(entries.size());
    for (std::uint32_t position = 0; position < order.size(); ++position) {
        table->entries.push_back(std::move(entries[order[position]]));
        // Inverts the sort. If identifiers a, b, c have the names Z, X, Y, order is 1, 2, 0,
        // entries become b, c, a, and byIdentifier becomes 2, 0, 1: a sits at position 2, b at 0,
        // c at 1.
        table->byIdentifier[order[position]] = position;
        // Read from the table, because the source entry has just been moved from.
        identifiers->push_back(table->entries.back().identifier);
    }
    table->identifiers = std::move(identifiers);
    table->signature = signatureOf(contents);
    return table;
}

// Consumes the signature piece by piece and stops at the first difference, without building a
// signature for the new list. A table with no signature never matches, so a list containing a
// non-text name is rebuilt each time, though it can still reuse keys.
bool AppNameIndex::holdsExactly(const Table& table, const foundation::Dictionary& list) {
    const foundation::Dictionary::Storage& contents = list.contents();
    if (!table.signature || contents.size() != table.byIdentifier.size())
        return false;
    std::string_view rest = *table.signature;
    for (const auto& [identifier, name] : contents) {
        const std::string* text = name.asString();
        if (text == nullptr || !takeSigned(rest, identifier) || !takeSigned(rest, *text))
            return false;
    }
    return rest.empty();
}

std::optional<std::uint32_t> AppNameIndex::positionOf(const Table& table, const std::string& identifier,
                                                      const foundation::Value& name, std::size_t& cursor) {
    const std::vector<std::uint32_t>& byIdentifier = table.byIdentifier;
    // Stops at the first identifier not below the wanted one. With a, c, e in the table, looking
    // up c leaves the cursor at 1; looking up d then moves it to 2, finds e and reports no match.
    // The cursor stays on a hit, and the next, larger identifier moves it on.
    while (cursor < byIdentifier.size() && table.entries[byIdentifier[cursor]].identifier < identifier)
        ++cursor;
    if (cursor == byIdentifier.size())
        return std::nullopt;
    const Entry& entry = table.entries[byIdentifier[cursor]];
    if (entry.identifier != identifier || !entry.name.isIdenticalTo(name))
        return std::nullopt;
    return byIdentifier[cursor];
}

AppNameIndex::Identifiers AppNameIndex::sortedIdentifiers(const foundation::Dictionary& list) const {
    if (list.isSameObject(indexedList_))
        return table_->identifiers;
    std::vector<std::uint32_t> positions;
    positions.reserve(list.size());
    std::size_t cursor = 0;
    for (const auto& [identifier, name] : list.contents()) {
        std::optional<std::uint32_t> position = positionOf(*table_, identifier, name, cursor);
        // A single unknown or renamed entry sends the whole list through build, which still takes
        // over the keys of matching entries. Only the identifiers are kept from that table; this
        // index is unchanged.
        if (!position)
            return build(list, table_.get())->identifiers;
        positions.push_back(*position);
    }
    // Positions in the table are name ranks with ties already settled, so sorting integers gives
    // name order: 7, 2, 5 becomes 2, 5, 7 without comparing a name.
    std::sort(positions.begin(), positions.end());
    auto identifiers = std::make_shared<std::vector<std::string>>();
    identifiers->reserve(positions.size());
    for (std::uint32_t position : positions)
        identifiers->push_back(table_->entries[position].identifier);
    return identifiers;
}

foundation::Dictionary AppNameIndex::entriesWithNameContaining(std::string_view text) const {
    // Lower-cased by the same function as the stored names; otherwise the plain byte search could
    // miss matches.
    std::string needle = lowerCased(text);
    foundation::Dictionary::Storage matches;
    // In identifier order, which the dictionary keeps without sorting again.
    for (std::uint32_t position : table_->byIdentifier) {
        const Entry& entry = table_->entries[position];
        if (entry.lowerCasedName.find(needle) != std::string::npos)
            matches.emplace_back(entry.identifier, entry.name);
    }
    return foundation::Dictionary::fromEntries(std::move(matches));
}

std::string AppNameIndex::lowerCased(std::string_view text) {
    UCaseMap* caseMap = rootCaseMap();
    if (caseMap == nullptr)
        return std::string(text);
    std::string lower(text.size(), '\0');
    for (;;) {
        // Reset on each pass, because ICU functions do nothing when handed a status that already
        // holds an error.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = ucasemap_utf8ToLower(caseMap, lower.data(), static_cast<int32_t>(lower.size()),
                                              text.data(), static_cast<int32_t>(text.size()), &status);
        bool fits = status != U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(status) && fits)
            return std::string(text);
        // Lower-casing can change the byte length. "İ" has two bytes but becomes "i" plus a
        // combining dot, three bytes: the first pass overflows and reports 3, and the second fits.
        // When the result is shorter, this trims the spare zero bytes.
        lower.resize(static_cast<std::size_t>(length));
        if (fits)
            return lower;
    }
}
