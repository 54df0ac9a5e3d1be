#pragma once

// The OpenStep text form of property lists, which old-style ".strings" tables share:
// quoted and unquoted strings, ( arrays ), { dictionaries; }, <hex data>, comments,
// and a top-level dictionary without braces ("key" = "value";). It has no numbers:
// every leaf is a string or data.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class OpenStepParser {
public:
    OpenStepParser(std::string_view text, std::size_t maxDepth);

    // The whole text as one value; text with nothing but comments is an empty dictionary.
    std::optional<Value> parse();

private:
    bool skipSpaceAndComments();
    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return text_[position_]; }
    bool take(char expected);

    std::optional<Value> value(std::size_t depth);
    std::optional<std::string> string();
    std::optional<std::string> quotedString();
    bool escape(std::string& text);
    std::optional<std::string> unquotedString();
    std::optional<Value> data();
    std::optional<Value> array(std::size_t depth);
    // Entries up to the closing character ('}' or, at the top level, the end).
    std::optional<Value> dictionaryEntries(std::size_t depth, bool braced);

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t maxDepth_;
};

} // namespace foundation
