#pragma once

// A pull tokenizer for the XML that property lists are written in. It scans one
// buffer once and alternates between character data and tags; the XML declaration,
// processing instructions and comments are skipped wherever they stand, and a
// doctype is skipped in the prolog. Names and plain text are views into the buffer,
// so nothing is copied unless references, CDATA or line ends must be rewritten.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class XmlTokenizer {
public:
    enum class TagKind { Start, EmptyElement, End, EndOfInput, Malformed };

    struct Tag {
        TagKind kind = TagKind::Malformed;
        std::string_view name;
    };

    explicit XmlTokenizer(std::string_view bytes);

    // Skips white space, the declaration, processing instructions, comments and one
    // doctype before the root element. False when one of them is left unterminated.
    bool skipProlog();

    // The character data up to the next tag, with character and entity references
    // resolved, CDATA sections unwrapped, comments dropped and line ends as "\n".
    // The view lasts until the next call. Nothing when the data is malformed.
    std::optional<std::string_view> text();

    // Skips what text() would give when it is only white space (comments and other
    // skipped markup included); false when character data or malformed text stands there.
    bool skipBlankText();

    // The tag at the current position; call after text() or skipBlankText().
    Tag tag();

    static bool isBlank(std::string_view text);

    // Where the walk stands between two calls, and a return to such a place in the same
    // buffer, for a reader that hands parts of the walk to others.
    const char* position() const { return cursor_; }
    void moveTo(const char* position) { cursor_ = position; }

private:
    std::string_view rest() const { return {cursor_, static_cast<std::size_t>(end_ - cursor_)}; }
    bool skipComment();
    bool skipInstruction();
    bool skipPast(std::string_view terminator);
    bool skipDoctype();
    bool skipName();
    bool skipSpace();
    bool skipAttributes();
    bool appendReference();
    bool appendCData();

    const char* cursor_;
    const char* end_;
    // Holds the text of one call when it had to be rewritten.
    std::string rewritten_;
};

} // namespace foundation
