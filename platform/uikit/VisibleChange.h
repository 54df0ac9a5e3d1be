#pragma once

// Every change the screen would show bumps one process-wide counter, so the display
// serialises the window only after a run-loop turn that changed something.

#include <concepts>
#include <cstdint>
#include <utility>

namespace uikit {

void noteVisibleChange();
std::uint64_t visibleChangeCount();

// Assigns and notes a change, unless the value is equal to the old one.
template <typename T, typename U> void setVisibleValue(T& field, U&& value) {
    if constexpr (std::equality_comparable_with<T, U>) {
        if (field == value) {
            return;
        }
    }
    field = std::forward<U>(value);
    noteVisibleChange();
}

} // namespace uikit
