#include "platform/foundation/XmlTokenizer.h"

#include "platform/foundation/HexDigit.h"
#include "platform/foundation/Utf8.h"

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace foundation {

namespace {

constexpr std::string_view commentStart = "<!--";
constexpr std::string_view cdataStart = "<![CDATA[";
constexpr std::string_view instructionStart = "<?";
constexpr std::string_view doctypeStart = "<!DOCTYPE";

bool isSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

enum CharacterClass : unsigned char {
    endsPlainRun = 1,  // Ends a plain run of character data.
    startsName = 2,    // May start an element or attribute name.
    continuesName = 4, // May stand inside a name.
};

constexpr std::array<unsigned char, 256> characterClasses = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned char byte : {'<', '&', '\r', '\0'})
        table[byte] |= endsPlainRun;
    for (unsigned byte = 0; byte < 256; ++byte) {
        bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (letter || byte == '_' || byte == ':' || byte >= 0x80)
            table[byte] |= startsName | continuesName;
        if ((byte >= '0' && byte <= '9') || byte == '-' || byte == '.')
            table[byte] |= continuesName;
    }
    return table;
}();

bool hasClass(char character, CharacterClass wanted) {
    return (characterClasses[static_cast<unsigned char>(character)] & wanted) != 0;
}

// The first position from `from` whose character fails the test. Scanning with
// locals matters: a loop on the member pointer reloads it after every read, since
// a char may alias it.
template <typename Test> const char* skipWhile(const char* from, const char* end, Test test) {
    while (from != end && test(*from))
        ++from;
    return from;
}

// The first position from `from` whose byte ends a plain run of character data. Runs
// are most of the document, so they are scanned sixteen bytes at a time where the
// processor allows it.
const char* endOfPlainRun(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8('<'), ampersand = _mm_set1_epi8('&'),
                  carriageReturn = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
    while (end - from >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, ampersand)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, zero)));
        if (int mask = _mm_movemask_epi8(found); mask != 0)
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    return skipWhile(from, end, [](char character) { return !hasClass(character, endsPlainRun); });
}

// Appends text with each "\r\n" and lone "\r" turned into "\n", as XML reads line ends.
void appendWithLineEnds(std::string& out, std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\r') {
            out += text[index];
            continue;
        }
        out += '\n';
        if (index + 1 < text.size() && text[index + 1] == '\n')
            ++index;
    }
}

// "&#NNN;" and "&#xHHH;" bodies (after the '#'); nothing for an empty, overlong or
// non-character value.
std::optional<char32_t> parseCharacterReference(std::string_view digits) {
    unsigned base = 10;
    if (!digits.empty() && digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char digit : digits) {
        std::optional<unsigned> number = HexDigit::value(digit);
        if (!number || *number >= base)
            return std::nullopt;
        value = value * base + *number;
        if (value > 0x10FFFF)
            return std::nullopt;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

std::optional<char> namedEntity(std::string_view name) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
    };
    for (const auto& [entity, character] : entities) {
        if (name == entity)
            return character;
    }
    return std::nullopt;
}

} // namespace

XmlTokenizer::XmlTokenizer(std::string_view bytes)
    : cursor_(bytes.data()), end_(bytes.data() + bytes.size()) {}

// Names and white space are scanned at every tag, so they are inlined.
inline bool XmlTokenizer::skipName() {
    if (cursor_ == end_ || !hasClass(*cursor_, startsName))
        return false;
    cursor_ = skipWhile(cursor_ + 1, end_, [](char character) { return hasClass(character, continuesName); });
    return true;
}

// True when at least one white-space character was skipped.
inline bool XmlTokenizer::skipSpace() {
    const char* start = cursor_;
    cursor_ = skipWhile(cursor_, end_, isSpace);
    return cursor_ != start;
}

bool XmlTokenizer::skipBlankText() {
    // Most often only the indentation of the next line stands there.
    const char* afterSpace = skipWhile(cursor_, end_, isSpace);
    if (afterSpace == end_ ||
        (*afterSpace == '<' && end_ - afterSpace > 1 && afterSpace[1] != '!' && afterSpace[1] != '?')) {
        cursor_ = afterSpace;
        return true;
    }
    std::optional<std::string_view> between = text();
    return between && isBlank(*between);
}

bool XmlTokenizer::isBlank(std::string_view text) {
    for (char character : text) {
        if (!isSpace(character))
            return false;
    }
    return true;
}

bool XmlTokenizer::skipProlog() {
    bool doctypeSeen = false;
    for (;;) {
        skipSpace();
        if (rest().starts_with(instructionStart)) {
            if (!skipInstruction())
                return false;
        } else if (rest().starts_with(commentStart)) {
            if (!skipComment())
                return false;
        } else if (!doctypeSeen && rest().starts_with(doctypeStart)) {
            if (!skipDoctype())
                return false;
            doctypeSeen = true;
        } else {
            return true;
        }
    }
}

std::optional<std::string_view> XmlTokenizer::text() {
    // Plain text is returned as a view; the first markup or reference inside it
    // switches to building the rewritten text.
    const char* runStart = cursor_;
    bool rewriting = false;
    auto keepRun = [&] {
        if (!rewriting) {
            rewritten_.clear();
            rewriting = true;
        }
        rewritten_.append(runStart, cursor_);
    };
    for (;;) {
        cursor_ = endOfPlainRun(cursor_, end_);
        if (cursor_ == end_ || *cursor_ == '\0')
            break;
        if (*cursor_ == '<') {
            bool skipped;
            if (rest().starts_with(commentStart)) {
                keepRun();
                skipped = skipComment();
            } else if (rest().starts_with(instructionStart)) {
                keepRun();
                skipped = skipInstruction();
            } else if (rest().starts_with(cdataStart)) {
                keepRun();
                skipped = appendCData();
            } else {
                break; // A tag, or markup that tag() reports as malformed.
            }
            if (!skipped)
                return std::nullopt;
        } else if (*cursor_ == '&') {
            keepRun();
            if (!appendReference())
                return std::nullopt;
        } else { // '\r'
            keepRun();
            rewritten_ += '\n';
            ++cursor_;
            if (cursor_ != end_ && *cursor_ == '\n')
                ++cursor_;
        }
        runStart = cursor_;
    }
    if (cursor_ != end_ && *cursor_ == '\0')
        return std::nullopt;
    if (!rewriting)
        return std::string_view(runStart, static_cast<std::size_t>(cursor_ - runStart));
    keepRun();
    return rewritten_;
}

XmlTokenizer::Tag XmlTokenizer::tag() {
    if (cursor_ == end_)
        return {TagKind::EndOfInput, {}};
    ++cursor_; // The '<' that ended the text.
    bool closing = cursor_ != end_ && *cursor_ == '/';
    if (closing)
        ++cursor_;
    const char* nameStart = cursor_;
    if (!skipName())
        return {};
    std::string_view name(nameStart, static_cast<std::size_t>(cursor_ - nameStart));
    if (closing) {
        skipSpace();
        if (cursor_ == end_ || *cursor_ != '>')
            return {};
        ++cursor_;
        return {TagKind::End, name};
    }
    if (!skipAttributes())
        return {};
    if (*cursor_ == '>') {
        ++cursor_;
        return {TagKind::Start, name};
    }
    if (end_ - cursor_ < 2 || cursor_[1] != '>')
        return {};
    cursor_ += 2;
    return {TagKind::EmptyElement, name};
}

bool XmlTokenizer::skipComment() {
    cursor_ += commentStart.size();
    return skipPast("-->");
}

// The declaration is an instruction too; each one starts with its target's name.
bool XmlTokenizer::skipInstruction() {
    cursor_ += instructionStart.size();
    return skipName() && skipPast("?>");
}

bool XmlTokenizer::skipPast(std::string_view terminator) {
    std::size_t found = rest().find(terminator);
    if (found == std::string_view::npos)
        return false;
    cursor_ += found + terminator.size();
    return true;
}

// The doctype's identifiers are quoted and its internal subset sits in brackets; a
// '>' ends it only outside both. Comments in the subset may hold any character.
bool XmlTokenizer::skipDoctype() {
    cursor_ += doctypeStart.size();
    if (!skipSpace() || !skipName())
        return false;
    char quote = '\0';
    bool inSubset = false;
    while (cursor_ != end_) {
        char character = *cursor_;
        if (quote != '\0') {
            if (character == quote)
                quote = '\0';
            ++cursor_;
            continue;
        }
        if (inSubset && rest().starts_with(commentStart)) {
            if (!skipComment())
                return false;
            continue;
        }
        ++cursor_;
        if (character == '"' || character == '\'')
            quote = character;
        else if (character == '[')
            inSubset = true;
        else if (character == ']')
            inSubset = false;
        else if (character == '>' && !inSubset)
            return true;
        else if (character == '<' && !inSubset)
            return false; // Markup outside the subset: the doctype was never closed.
    }
    return false;
}

// Attributes are checked for form and otherwise ignored: no element of a property
// list has one whose value matters. Stops at the '>' or '/' that ends the tag.
inline bool XmlTokenizer::skipAttributes() {
    for (;;) {
        bool spaced = skipSpace();
        if (cursor_ == end_)
            return false;
        if (*cursor_ == '/' || *cursor_ == '>')
            return true;
        if (!spaced || !skipName())
            return false;
        skipSpace();
        if (cursor_ == end_ || *cursor_ != '=')
            return false;
        ++cursor_;
        skipSpace();
        if (cursor_ == end_ || (*cursor_ != '"' && *cursor_ != '\''))
            return false;
        std::string_view value = rest().substr(1);
        std::size_t valueEnd = value.find(*cursor_);
        if (valueEnd == std::string_view::npos ||
            value.substr(0, valueEnd).find('<') != std::string_view::npos)
            return false;
        cursor_ += valueEnd + 2;
    }
}

bool XmlTokenizer::appendReference() {
    // The longest reference is "&#x10FFFF;" or a named one; leading zeros may pad a
    // character reference, so allow some more before the ';'.
    constexpr std::size_t longestBody = 32;
    std::string_view candidate = rest().substr(1, longestBody + 1);
    std::size_t end = candidate.find(';');
    if (end == std::string_view::npos)
        return false;
    std::string_view body = candidate.substr(0, end);
    cursor_ += end + 2;
    if (body.starts_with('#')) {
        std::optional<char32_t> codePoint = parseCharacterReference(body.substr(1));
        if (!codePoint)
            return false;
        Utf8::append(rewritten_, *codePoint);
        return true;
    }
    std::optional<char> character = namedEntity(body);
    if (!character)
        return false;
    rewritten_ += *character;
    return true;
}

bool XmlTokenizer::appendCData() {
    std::string_view content = rest().substr(cdataStart.size());
    std::size_t end = content.find("]]>");
    if (end == std::string_view::npos)
        return false;
    content = content.substr(0, end);
    if (content.find('\0') != std::string_view::npos)
        return false;
    appendWithLineEnds(rewritten_, content);
    cursor_ = content.data() + end + 3;
    return true;
}

} // namespace foundation
