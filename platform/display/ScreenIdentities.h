#pragma once

// A number for each screen the page is shown (a view controller on top of its stack, a
// presented alert or sheet, a modal dialog), the same for as long as that object lives
// and never given to another. An input names the screen it was made on by this number,
// so the device can tell that the screen on top has changed since. Use it on the main
// thread.

#include <cstdint>
#include <memory>

namespace display {

class ScreenIdentities {
public:
    static std::uint64_t of(const std::shared_ptr<const void>& screen);
};

} // namespace display
