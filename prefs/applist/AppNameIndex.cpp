#include "prefs/applist/AppNameIndex.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

namespace {

std::string_view nameText(const foundation::Value& name) {
    const std::string* text = name.asString();
    return text ? std::string_view(*text) : std::string_view();
}

// ICU's collators and case maps are not safe to share between threads, so each thread
// gets its own. Null when ICU lacks the data, which leaves the names as they are.
icu::Collator* chineseCollator() {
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
    if (collator == nullptr)
        return std::string(name);
    // UTF-16 never needs more units than UTF-8 has bytes.
    utf16.resize(name.size());
    int32_t utf16Length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &utf16Length, name.data(),
                         static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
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

} // namespace

AppNameIndex::AppNameIndex(const foundation::Dictionary& appList) : indexedList_(appList) {
    std::vector<std::string> keys;
    std::u16string utf16;
    entries_.reserve(appList.size());
    keys.reserve(appList.size());
    for (const auto& [identifier, name] : appList) {
        entries_.push_back({identifier, name, lowerCased(nameText(name))});
        keys.push_back(sortKey(nameText(name), utf16));
    }
    // The dictionary iterates by identifier, so a stable sort breaks ties by identifier.
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (std::size_t position : order)
        sorted.push_back(std::move(entries_[position]));
    entries_ = std::move(sorted);
    positions_.reserve(entries_.size());
    for (std::size_t position = 0; position < entries_.size(); ++position)
        positions_.emplace(entries_[position].identifier, position);
}

bool AppNameIndex::isIndexed(const std::string& identifier, const foundation::Value& name) const {
    auto found = positions_.find(identifier);
    return found != positions_.end() && entries_[found->second].name == name;
}

std::vector<std::string> AppNameIndex::sortedIdentifiers(const foundation::Dictionary& list) const {
    std::vector<std::string> identifiers;
    identifiers.reserve(list.size());
    if (list.isSameObject(indexedList_)) {
        for (const Entry& entry : entries_)
            identifiers.push_back(entry.identifier);
        return identifiers;
    }
    std::vector<std::size_t> positions;
    positions.reserve(list.size());
    for (const auto& [identifier, name] : list) {
        if (!isIndexed(identifier, name))
            return AppNameIndex(list).sortedIdentifiers(list);
        positions.push_back(positions_.find(identifier)->second);
    }
    std::sort(positions.begin(), positions.end());
    for (std::size_t position : positions)
        identifiers.push_back(entries_[position].identifier);
    return identifiers;
}

foundation::Dictionary AppNameIndex::entriesWithNameContaining(std::string_view text) const {
    std::string needle = lowerCased(text);
    foundation::Dictionary::Storage matches;
    for (const Entry& entry : entries_) {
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
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = ucasemap_utf8ToLower(caseMap, lower.data(), static_cast<int32_t>(lower.size()),
                                              text.data(), static_cast<int32_t>(text.size()), &status);
        bool fits = status != U_BUFFER_OVERFLOW_ERROR;
        if (U_FAILURE(status) && fits)
            return std::string(text);
        lower.resize(static_cast<std::size_t>(length));
        if (fits)
            return lower;
    }
}
