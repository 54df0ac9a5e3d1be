/*
 * Turns a request body into an InputCommand in two passes: a scan of the raw bytes bounds the
 * nesting, then the parsed object's fields are checked one by one and copied over. The first field
 * that fails ends the parse with an Invalid error, so a caller gets a whole command or none.
 * Nothing here checks that a field suits the action.
 */
#include "platform/display/InputCommand.h"

#include <array>
#include <utility>

using nlohmann::json;

namespace display {

namespace {

// Inputs are flat; deeper nesting is refused before parsing, so no input makes the
// parser or the destructor recurse far.
constexpr int maximumNesting = 8;
// Counted in bytes, and applied to "text" as well as "id": 256 bytes pass, 257 are refused.
constexpr std::size_t maximumIdLength = 256;

// Keep the count equal to the rows: a spare entry would have an empty name and the value Tap, so
// the action "" would be taken for a tap.
constexpr std::array<std::pair<std::string_view, InputCommand::Action>, 14> actionNames{{
    {"tap", InputCommand::Action::Tap},
    {"toggle", InputCommand::Action::Toggle},
    {"set", InputCommand::Action::Set},
    {"type", InputCommand::Action::Type},
    {"back", InputCommand::Action::Back},
    {"move", InputCommand::Action::Move},
    {"delete", InputCommand::Action::Delete},
    {"search", InputCommand::Action::Search},
    {"alert", InputCommand::Action::Alert},
    {"scroll", InputCommand::Action::Scroll},
    {"appearance", InputCommand::Action::Appearance},
    {"resize", InputCommand::Action::Resize},
    {"language", InputCommand::Action::Language},
    {"press", InputCommand::Action::Press},
}};

bool nestsTooDeeply(std::string_view body) {
    int depth = 0;
    bool inString = false;
    for (std::size_t index = 0; index < body.size(); ++index) {
        const char character = body[index];
        if (inString) {
            if (character == '\\') {
                // The escaped character is skipped, so the quote in \" does not end the string and
                // brackets after it stay uncounted.
                ++index;
            } else if (character == '"') {
                inString = false;
            }
        } else if (character == '"') {
            inString = true;
        } else if (character == '[' || character == '{') {
            // The outer object counts as one level, so the eighth open bracket passes and the
            // ninth is refused.
            if (++depth > maximumNesting) {
                return true;
            }
        } else if (character == ']' || character == '}') {
            --depth;
        }
    }
    return false;
}

foundation::Error invalid(std::string message) {
    return {foundation::Error::Kind::Invalid, std::move(message)};
}

} // namespace

std::optional<InputCommand::Action> InputCommand::actionNamed(std::string_view name) {
    for (const auto& [actionName, action] : actionNames) {
        if (actionName == name) {
            return action;
        }
    }
    return std::nullopt;
}

foundation::Result<InputCommand> InputCommand::parse(std::string_view body) {
    if (nestsTooDeeply(body)) {
        return invalid("the input nests too deeply");
    }
    // With exceptions off, malformed JSON gives a discarded value, which the next check turns into
    // an error.
    const json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return invalid("the input is not a JSON object");
    }
    InputCommand command;
    for (const auto& [key, field] : parsed.items()) {
        if (key == "action") {
            const auto action =
                field.is_string() ? actionNamed(field.get_ref<const std::string&>()) : std::nullopt;
            if (!action) {
                return invalid("unknown action");
            }
            command.action = *action;
        } else if (key == "id" || key == "text") {
            if (!field.is_string() || field.get_ref<const std::string&>().size() > maximumIdLength) {
                return invalid("\"" + key + "\" must be a short text");
            }
            (key == "id" ? command.id : command.text) = field.get<std::string>();
        } else if (key == "value") {
            // Kept with whatever JSON type it has, so code that reads it must check the type
            // first.
            command.value = field;
        } else if (key == "screen" || key == "top") {
            // A whole number such as 12 passes; -1, 1.5 and "12" are refused.
            if (!field.is_number_unsigned()) {
                return invalid("\"" + key + "\" must be a screen number");
            }
            (key == "screen" ? command.screen : command.top) = field.get<std::uint64_t>();
        } else if (key == "end") {
            // A field that is not a string equals neither word and so ends in the error below.
            if (field == "return") {
                command.end = End::Return;
            } else if (field == "blur") {
                command.end = End::Blur;
            } else {
                return invalid("\"end\" is \"return\" or \"blur\"");
            }
        } else {
            return invalid("unknown field \"" + key + "\"");
        }
    }
    // Needed because a new command's action is already Tap: without this check, {} would parse as
    // a tap.
    if (!parsed.contains("action")) {
        return invalid("the input has no action");
    }
    return command;
}

} // namespace display
