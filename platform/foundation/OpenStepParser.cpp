/*
 * Recursive-descent parser that moves one position through the text and builds the value as it
 * goes. value() chooses by the next character between dictionary, array, data and string, and the
 * containers call it again for their items. Space and comments are skipped before each token. An
 * empty optional means malformed text and is passed straight up, so a failure gives no partial
 * result.
 */
#include "platform/foundation/OpenStepParser.h"

#include "platform/foundation/HexDigit.h"
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace foundation {

namespace {

// These characters are ASCII, so an unquoted string needs no UTF-8 check. Slash and colon are
// among them, and a comment is looked for only where a token may start, so a/b//c reads as one
// string.
bool isUnquotedCharacter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') ||
           std::string_view("_$+/:.-").find(character) != std::string_view::npos;
}

bool isSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
           character == '\f' || character == '\v';
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

OpenStepParser::OpenStepParser(std::string_view text, std::size_t maxDepth)
    : text_(text), maxDepth_(maxDepth) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text_.starts_with(byteOrderMark))
        position_ = byteOrderMark.size();
}

std::optional<Value> OpenStepParser::parse() {
    if (!skipSpaceAndComments())
        return std::nullopt;
    if (atEnd())
        return Dictionary();
    std::size_t start = position_;
    std::optional<Value> root = value(0);
    if (!root || !skipSpaceAndComments())
        return std::nullopt;
    if (atEnd())
        return root;
    // More after a string: the file is a dictionary without its braces.
    if (!root->isString())
        return std::nullopt;
    // Reads the first string again, now as a key. For a = b; the first pass took a as the whole
    // value and stopped before the equals sign.
    position_ = start;
    return dictionaryEntries(1, false);
}

// False only for a comment left open; reaching the end of the text is a success, so callers test
// atEnd() themselves.
bool OpenStepParser::skipSpaceAndComments() {
    while (!atEnd()) {
        if (isSpace(peek())) {
            ++position_;
        } else if (text_.substr(position_, 2) == "//") {
            std::size_t end = text_.find('\n', position_);
            position_ = end == std::string_view::npos ? text_.size() : end + 1;
        } else if (text_.substr(position_, 2) == "/*") {
            // Starts after the opening two characters, so that their star cannot also serve in the
            // closing mark.
            std::size_t end = text_.find("*/", position_ + 2);
            if (end == std::string_view::npos)
                return false; // An unterminated comment.
            position_ = end + 2;
        } else {
            break;
        }
    }
    return true;
}

// On a mismatch the space is used up but the character is not, so a caller can try another one
// next, as the dictionary does with semicolon and then equals sign.
bool OpenStepParser::take(char expected) {
    if (!skipSpaceAndComments() || atEnd() || peek() != expected)
        return false;
    ++position_;
    return true;
}

// depth counts the containers around this value. The container checks it against maxDepth_, so a
// string or data is still accepted at the limit.
std::optional<Value> OpenStepParser::value(std::size_t depth) {
    if (!skipSpaceAndComments() || atEnd())
        return std::nullopt;
    switch (peek()) {
    case '{':
        ++position_;
        return dictionaryEntries(depth + 1, true);
    case '(':
        ++position_;
        return array(depth + 1);
    case '<':
        ++position_;
        return data();
    default:
        if (std::optional<std::string> text = string())
            return Value(std::move(*text));
        return std::nullopt;
    }
}

std::optional<std::string> OpenStepParser::string() {
    if (!skipSpaceAndComments() || atEnd())
        return std::nullopt;
    if (peek() == '"' || peek() == '\'')
        return quotedString();
    return unquotedString();
}

std::optional<std::string> OpenStepParser::quotedString() {
    char quote = text_[position_++];
    std::string text;
    while (!atEnd()) {
        char character = text_[position_++];
        // Checked over the whole string once its escapes are in, since a multi-byte character
        // arrives here one byte at a time.
        if (character == quote)
            return Utf8::isValid(text) ? std::optional(std::move(text)) : std::nullopt;
        if (character != '\\') {
            text.push_back(character);
        } else if (!escape(text)) {
            return std::nullopt;
        }
    }
    return std::nullopt; // No closing quote.
}

// After a backslash: \n \t and the other C escapes, \U followed by up to four hex
// digits (a surrogate pair joins into one character), up to three octal digits, or
// any other character standing for itself.
bool OpenStepParser::escape(std::string& text) {
    if (atEnd())
        return false;
    char character = text_[position_++];
    switch (character) {
    case 'a':
        text.push_back('\a');
        return true;
    case 'b':
        text.push_back('\b');
        return true;
    case 'f':
        text.push_back('\f');
        return true;
    case 'n':
        text.push_back('\n');
        return true;
    case 'r':
        text.push_back('\r');
        return true;
    case 't':
        text.push_back('\t');
        return true;
    case 'v':
        text.push_back('\v');
        return true;
    default:
        break;
    }
    auto readUnit = [this] {
        char32_t unit = 0;
        for (int digits = 0; digits < 4 && !atEnd() && HexDigit::value(peek()); ++digits)
            unit = unit * 16 + *HexDigit::value(text_[position_++]);
        return unit;
    };
    if (character == 'U' || character == 'u') {
        char32_t unit = readUnit();
        // A pair such as D83D and DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. When the
        // second unit is no low surrogate, the position goes back so that it is read as an escape
        // of its own.
        if (isHighSurrogate(unit) && text_.substr(position_, 2) == "\\U") {
            std::size_t pairStart = position_;
            position_ += 2;
            char32_t low = readUnit();
            if (isLowSurrogate(low))
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            else
                position_ = pairStart;
        }
        Utf8::append(text, unit);
        return true;
    }
    if (character >= '0' && character <= '7') {
        // The digits name a character, not a byte: 351 gives 3 * 64 + 5 * 8 + 1 = 233, added as
        // U+00E9.
        char32_t code = static_cast<char32_t>(character - '0');
        for (int digits = 1; digits < 3 && !atEnd() && peek() >= '0' && peek() <= '7'; ++digits)
            code = code * 8 + static_cast<char32_t>(text_[position_++] - '0');
        Utf8::append(text, code);
        return true;
    }
    // Covers the escaped quote and backslash. Of a multi-byte character this adds the first byte,
    // and quotedString() copies the others.
    text.push_back(character);
    return true;
}

std::optional<std::string> OpenStepParser::unquotedString() {
    std::size_t start = position_;
    while (!atEnd() && isUnquotedCharacter(peek()))
        ++position_;
    // An empty run is an error, which is how a stray comma or bracket is turned down as a value.
    if (position_ == start)
        return std::nullopt;
    return std::string(text_.substr(start, position_ - start));
}

std::optional<Value> OpenStepParser::data() {
    Data result;
    // The first digit of a pair waits here, -1 when there is none. Space may split a pair, so 4 1
    // still gives 0x41; a digit left over at the closing mark makes the data invalid.
    int high = -1;
    while (skipSpaceAndComments() && !atEnd()) {
        char character = text_[position_++];
        if (character == '>')
            return high < 0 ? std::optional<Value>(std::move(result)) : std::nullopt;
        std::optional<unsigned> digit = HexDigit::value(character);
        if (!digit)
            return std::nullopt;
        if (high < 0) {
            high = static_cast<int>(*digit);
        } else {
            result.bytes.push_back(static_cast<std::uint8_t>(high * 16 + static_cast<int>(*digit)));
            high = -1;
        }
    }
    return std::nullopt;
}

std::optional<Value> OpenStepParser::array(std::size_t depth) {
    // The outermost container has depth 1, so maxDepth_ levels are accepted and one more is
    // refused; this bounds the recursion.
    if (depth > maxDepth_)
        return std::nullopt;
    Array result;
    while (true) {
        // Tried before each item, so an empty array and a comma after the last item are both
        // accepted.
        if (take(')'))
            return result;
        std::optional<Value> item = value(depth);
        if (!item)
            return std::nullopt;
        result.append(std::move(*item));
        if (!take(','))
            return take(')') ? std::optional<Value>(std::move(result)) : std::nullopt;
    }
}

std::optional<Value> OpenStepParser::dictionaryEntries(std::size_t depth, bool braced) {
    if (depth > maxDepth_)
        return std::nullopt;
    // Tables come in any order: the dictionary is made once they are all read.
    Dictionary::Storage entries;
    while (true) {
        // Needed because atEnd() skips nothing: trailing space or comments would look like another
        // key.
        if (!skipSpaceAndComments())
            return std::nullopt;
        if (braced ? take('}') : atEnd())
            return Dictionary::fromEntries(std::move(entries));
        std::optional<std::string> key = string();
        if (!key)
            return std::nullopt;
        // A ".strings" entry without a value ("key";) maps the key to itself.
        if (take(';')) {
            entries.emplace_back(*key, *key);
            continue;
        }
        if (!take('='))
            return std::nullopt;
        std::optional<Value> item = value(depth);
        if (!item)
            return std::nullopt;
        entries.emplace_back(std::move(*key), std::move(*item));
        if (!take(';')) {
            // The last entry may leave out its semicolon.
            if (braced ? take('}') : (skipSpaceAndComments() && atEnd()))
                return Dictionary::fromEntries(std::move(entries));
            return std::nullopt;
        }
    }
}

} // namespace foundation
