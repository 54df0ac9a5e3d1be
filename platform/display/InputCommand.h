#pragma once

// One input from the page or `velmo ctl`, as JSON:
//   { "action": "tap", "id": "row:1.3", "value": ..., "screen": 12, "top": 4 }
// "id" names an element of the screen description numbered "screen" (the current one
// when absent); "text" may name it by its visible text instead. "top" is the number of
// the screen that was on top when the input was made (the description's "top"); the
// device refuses an input whose screen is no longer on top. Parsing checks every field,
// so a command that parses has a known action and well-typed fields. A "press" gives the
// finger coming down ("value": "began") and lifting ("ended") as two inputs; a "tap" on
// the same element is a whole press. Text arrives whole: "set" gives a field its full
// text, and "end" says that editing ends with it, by the Return key ("return") or by
// leaving the field ("blur").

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

    enum class End { None, Return, Blur };

    Action action = Action::Tap;
    std::optional<std::string> id;
    std::optional<std::string> text;
    nlohmann::json value; // null when absent
    std::optional<std::uint64_t> screen;
    std::optional<std::uint64_t> top;
    End end = End::None;

    static foundation::Result<InputCommand> parse(std::string_view body);
    static std::optional<Action> actionNamed(std::string_view name);
};

} // namespace display
