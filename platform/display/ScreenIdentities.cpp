#include "platform/display/ScreenIdentities.h"

#include <map>

namespace display {

namespace {

// Keyed by owner, so an entry outlives its object without ever matching a new one.
using Numbers = std::map<std::weak_ptr<const void>, std::uint64_t, std::owner_less<>>;

struct Registry {
    Numbers numbers;
    std::uint64_t next = 1;
    std::size_t pruneAt = 64;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

} // namespace

std::uint64_t ScreenIdentities::of(const std::shared_ptr<const void>& screen) {
    Registry& known = registry();
    if (known.numbers.size() >= known.pruneAt) {
        std::erase_if(known.numbers, [](const auto& entry) { return entry.first.expired(); });
        known.pruneAt = std::max<std::size_t>(64, known.numbers.size() * 2);
    }
    const auto [entry, added] = known.numbers.try_emplace(std::weak_ptr<const void>(screen), known.next);
    if (added) {
        ++known.next;
    }
    return entry->second;
}

} // namespace display
