#pragma once

// One input from the page or `velmo ctl`, as JSON:
//   { "action": "tap", "id": "row:1.3", "value": ..., "screen": 12 }
// "id" names an element of the screen description numbered "screen" (the current one
// when absent); "text" may name it by its visible text instead. Parsing checks every
// field, so a command that parses has a known action and well-typed fields. A "press"
// gives the finger coming down ("value": "began") and lifting ("ended") as two inputs;
// a "tap" on the same element is a whole press.

#include "platform/foundation/Result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace display {

struct InputCommand {
    enum class Action {
        Tap,
        Toggle,
        Set,
        Type,
        Back,
        Move,
        Delete,
        Search,
        Alert,
        Scroll,
        Appearance,
        Resize,
        Language,
        Press
    };

    Action action = Action::Tap;
    std::optional<std::string> id;
    std::optional<std::string> text;
    nlohmann::json value; // null when absent
    std::optional<std::uint64_t> screen;

    static foundation::Result<InputCommand> parse(std::string_view body);
    static std::optional<Action> actionNamed(std::string_view name);
};

} // namespace display
