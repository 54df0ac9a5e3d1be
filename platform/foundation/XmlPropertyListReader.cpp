#include "platform/foundation/XmlPropertyListReader.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Iso8601Date.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/XmlTokenizer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace foundation {

namespace {

constexpr std::string_view whiteSpace = " \t\r\n";

std::string_view trimmed(std::string_view text) {
    std::size_t start = text.find_first_not_of(whiteSpace);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(whiteSpace) - start + 1);
}

// Decimal or "0x" hexadecimal, with a sign. Values past INT64_MAX up to UINT64_MAX
// wrap, as the binary form stores them.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

// Decimal with an optional exponent, and the infinities and NaN as the system writes them.
std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -number : number;
}

enum class Element { Plist, Dictionary, Array, Key, String, Integer, Real, True, False, Date, Data, Unknown };

// Told apart by length and a letter or two, then confirmed by one comparison: this
// runs for every element, and a chain of comparisons showed in the load time.
Element elementNamed(std::string_view name) {
    auto confirmed = [name](std::string_view candidate, Element element) {
        return name == candidate ? element : Element::Unknown;
    };
    switch (name.size()) {
    case 3:
        return confirmed("key", Element::Key);
    case 4:
        if (name[0] == 'd') {
            if (name[1] == 'i')
                return confirmed("dict", Element::Dictionary);
            return name[3] == 'e' ? confirmed("date", Element::Date) : confirmed("data", Element::Data);
        }
        return name[0] == 't' ? confirmed("true", Element::True) : confirmed("real", Element::Real);
    case 5:
        if (name[0] == 'a')
            return confirmed("array", Element::Array);
        return name[0] == 'f' ? confirmed("false", Element::False) : confirmed("plist", Element::Plist);
    case 6:
        return confirmed("string", Element::String);
    case 7:
        return confirmed("integer", Element::Integer);
    default:
        return Element::Unknown;
    }
}

// The value of a leaf element from its text; nothing when the text does not fit.
std::optional<Value> leafValue(Element element, std::string_view text) {
    switch (element) {
    case Element::String:
        if (!Utf8::isValid(text))
            return std::nullopt;
        return Value(text);
    case Element::Integer:
        if (std::optional<std::int64_t> number = parseInteger(text))
            return Value(*number);
        return std::nullopt;
    case Element::Real:
        if (std::optional<double> number = parseReal(text))
            return Value(*number);
        return std::nullopt;
    case Element::True:
    case Element::False:
        return Value(element == Element::True); // Their content, if any, carries nothing.
    case Element::Date:
        if (std::optional<double> seconds = Iso8601Date::parse(trimmed(text)))
            return Value(Date{*seconds});
        return std::nullopt;
    case Element::Data:
        if (std::optional<std::vector<std::uint8_t>> bytes = Base64::decode(text))
            return Value(Data{std::move(*bytes)});
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A long document is read in shares by several threads, from this size on.
constexpr std::size_t sharedFromBytes = std::size_t{1} << 20;
constexpr std::size_t bytesPerShare = 256 * 1024;
constexpr std::size_t mostShares = 12;
// How far from each evenly spaced offset a share's start is looked for.
constexpr std::size_t startSearchBytes = 16 * 1024;

bool isSpaceOrTab(char character) {
    return character == ' ' || character == '\t';
}

bool isLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

// Where the items of a long array likely begin, one near each of `count` - 1 evenly
// spaced offsets: the least indented start tag that heads a line shortly after it. Only a
// guess, which the walk of each share confirms or refutes.
std::vector<const char*> likelyItemStarts(std::string_view bytes, std::size_t count) {
    std::vector<const char*> starts;
    const char* documentEnd = bytes.data() + bytes.size();
    for (std::size_t share = 1; share < count; ++share) {
        const char* from = bytes.data() + bytes.size() * share / count;
        const char* end = from + std::min(startSearchBytes, static_cast<std::size_t>(documentEnd - from));
        const char* best = nullptr;
        std::size_t bestIndent = bytes.size();
        while (const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', end - from))) {
            const char* line = lineEnd + 1;
            from = line;
            while (from != end && isSpaceOrTab(*from))
                ++from;
            bool startTag = end - from > 1 && from[0] == '<' && isLetter(from[1]);
            if (startTag && static_cast<std::size_t>(from - line) < bestIndent) {
                best = from;
                bestIndent = static_cast<std::size_t>(from - line);
            }
        }
        if (best && (starts.empty() || best > starts.back()))
            starts.push_back(best);
    }
    return starts;
}

// An array or a dictionary whose children are being read. Its children wait at the end
// of the builder's pending items or entries, so the container is made at its exact size
// in one go; a dictionary's last pending entry may have its key and await its value.
struct OpenContainer {
    std::string_view name() const { return isArray ? "array" : "dict"; }

    bool isArray = true;
    std::size_t first = 0;
    bool awaitsValue = false;
};

// Builds the value while the tokenizer walks the document. Open containers live on
// an explicit stack, so hostile nesting costs heap (up to the cap), never C++ stack.
//
// A long document is read in shares: the items of its long array are looked for at several
// places (likelyItemStarts), and a builder for each share reads the items from there to the
// next share, on the global queue's threads, while this one reads up to the first. A share
// counts only where the walk before it ends just where it begins, between two items of the
// same array; from the first share that does not, this builder reads on itself.
class Builder {
public:
    Builder(std::string_view bytes, std::size_t maxDepth, bool freezes)
        : tokenizer_(bytes), end_(bytes.data() + bytes.size()), maxDepth_(maxDepth), freezes_(freezes) {}

    std::optional<Value> build() {
        if (!tokenizer_.skipProlog())
            return std::nullopt;
        std::string_view rest(tokenizer_.position(), static_cast<std::size_t>(end_ - tokenizer_.position()));
        if (rest.size() >= sharedFromBytes) {
            std::vector<const char*> starts =
                likelyItemStarts(rest, std::min(mostShares, rest.size() / bytesPerShare));
            if (!starts.empty())
                return resultOf(walkInShares(starts));
        }
        return resultOf(walk(nullptr));
    }

private:
    enum class Stop {
        Finished,
        // Between two items of an array, at the place asked for.
        AtShare,
        // At the end tag of the items a share reads.
        AtEndOfItems,
        Failed,
    };

    // A builder of the items of an array from the start of bytes on.
    static std::unique_ptr<Builder> forItems(std::string_view bytes, std::size_t maxDepth, bool freezes) {
        auto builder = std::make_unique<Builder>(bytes, maxDepth, freezes);
        builder->readsItems_ = true;
        builder->open_.push_back({true, 0, false});
        return builder;
    }

    std::optional<Value> resultOf(Stop stop) {
        return stop == Stop::Finished ? std::move(root_) : std::nullopt;
    }

    bool standsBetweenItems() const {
        return readsItems_ ? open_.size() == 1 : !open_.empty() && open_.back().isArray;
    }

    // Walks the document to its end or, when `share` is given, until it stands there
    // between two items. A builder of items stops at their end tag, and fails where it
    // cannot stop as asked; this one reads on past a share it does not stand at.
    Stop walk(const char* share) {
        for (;;) {
            // Between elements, only white space (and skipped markup) may stand.
            if (!tokenizer_.skipBlankText())
                return Stop::Failed;
            const char* at = tokenizer_.position();
            if (share && at >= share) {
                if (at == share && standsBetweenItems())
                    return Stop::AtShare;
                if (readsItems_)
                    return Stop::Failed;
                share = nullptr;
            }
            XmlTokenizer::Tag tag = tokenizer_.tag();
            switch (tag.kind) {
            case XmlTokenizer::TagKind::EndOfInput:
                if (readsItems_ || !open_.empty() || wrapper_ == Wrapper::Open)
                    return Stop::Failed;
                return Stop::Finished;
            case XmlTokenizer::TagKind::End:
                if (readsItems_ && open_.size() == 1) {
                    tokenizer_.moveTo(at);
                    return Stop::AtEndOfItems;
                }
                if (!end(tag.name))
                    return Stop::Failed;
                break;
            case XmlTokenizer::TagKind::Start:
            case XmlTokenizer::TagKind::EmptyElement:
                if (!start(tag))
                    return Stop::Failed;
                break;
            case XmlTokenizer::TagKind::Malformed:
                return Stop::Failed;
            }
        }
    }

    Stop walkInShares(const std::vector<const char*>& starts) {
        std::vector<std::unique_ptr<Builder>> shares;
        for (const char* start : starts)
            shares.push_back(forItems(std::string_view(start, static_cast<std::size_t>(end_ - start)),
                                      maxDepth_, freezes_));
        std::vector<Stop> stops(shares.size() + 1, Stop::Failed);
        DispatchQueue::global().apply(stops.size(), [&](std::size_t index) {
            if (index == 0)
                stops[0] = walk(starts[0]);
            else
                stops[index] = shares[index - 1]->walk(index < starts.size() ? starts[index] : nullptr);
        });
        if (stops[0] != Stop::AtShare)
            return stops[0];
        tokenizer_.moveTo(takeItemsOf(shares, stops, starts));
        return walk(nullptr);
    }

    // Takes the items of each share that counts, in order; where this builder reads on.
    const char* takeItemsOf(std::vector<std::unique_ptr<Builder>>& shares, const std::vector<Stop>& stops,
                            const std::vector<const char*>& starts) {
        const std::size_t depth = open_.size();
        for (std::size_t index = 0; index < shares.size(); ++index) {
            Builder& share = *shares[index];
            Stop stop = stops[index + 1];
            // Its nesting counts from this builder's depth, which it could not know.
            if (stop == Stop::Failed || share.deepest_ + depth - 1 > maxDepth_)
                return starts[index];
            std::move(share.pendingItems_.begin(), share.pendingItems_.end(),
                      std::back_inserter(pendingItems_));
            if (stop == Stop::AtEndOfItems)
                return share.tokenizer_.position();
        }
        // Only the last share reads to the end of the items, so this is not reached.
        return shares.back()->tokenizer_.position();
    }

private:
    // The optional <plist> root element around the one root value.
    enum class Wrapper { None, Open, Closed };

    bool start(const XmlTokenizer::Tag& tag) {
        bool empty = tag.kind == XmlTokenizer::TagKind::EmptyElement;
        Element element = elementNamed(tag.name);
        if (element == Element::Plist) {
            if (wrapper_ != Wrapper::None || !open_.empty() || root_ || empty)
                return false;
            wrapper_ = Wrapper::Open;
            return true;
        }
        if (element == Element::Key)
            return startKey(tag);
        if (!acceptsValue())
            return false;
        bool isArray = element == Element::Array;
        if (isArray || element == Element::Dictionary) {
            deepest_ = std::max(deepest_, open_.size() + 1);
            if (open_.size() + 1 > maxDepth_)
                return false;
            if (empty)
                add(isArray ? Value(Array()) : Value(Dictionary()));
            else
                open_.push_back({isArray, isArray ? pendingItems_.size() : pendingEntries_.size(), false});
            return true;
        }
        std::optional<std::string_view> text = leafText(tag);
        if (!text)
            return false;
        // Strings are most leaves: made in place, without the detour of leafValue().
        if (element == Element::String) {
            if (!Utf8::isValid(*text))
                return false;
            add(Value(*text));
            return true;
        }
        std::optional<Value> value = leafValue(element, *text);
        if (!value)
            return false;
        add(std::move(*value));
        return true;
    }

    bool startKey(const XmlTokenizer::Tag& tag) {
        if (open_.empty() || open_.back().isArray || open_.back().awaitsValue)
            return false;
        std::optional<std::string_view> text = leafText(tag);
        if (!text || !Utf8::isValid(*text))
            return false;
        pendingEntries_.emplace_back(std::string(*text), Value(false));
        open_.back().awaitsValue = true;
        return true;
    }

    bool end(std::string_view name) {
        if (open_.empty()) {
            if (name != "plist" || wrapper_ != Wrapper::Open || !root_)
                return false; // A stray end tag, or an empty <plist>.
            wrapper_ = Wrapper::Closed;
            return true;
        }
        OpenContainer& container = open_.back();
        if (container.name() != name || container.awaitsValue)
            return false; // A mismatched end tag, or a key without its value.
        bool isArray = container.isArray;
        std::size_t first = container.first;
        open_.pop_back();
        if (isArray)
            add(Value(takeItemsFrom(first)));
        else
            add(Value(takeEntriesFrom(first)));
        return true;
    }

    // The text of a leaf element up to its end tag; an element inside makes it malformed.
    std::optional<std::string_view> leafText(const XmlTokenizer::Tag& tag) {
        if (tag.kind == XmlTokenizer::TagKind::EmptyElement)
            return std::string_view();
        std::optional<std::string_view> text = tokenizer_.text();
        XmlTokenizer::Tag end = tokenizer_.tag();
        if (end.kind != XmlTokenizer::TagKind::End || end.name != tag.name)
            return std::nullopt;
        return text;
    }

    bool acceptsValue() const {
        if (open_.empty())
            return !root_ && wrapper_ != Wrapper::Closed;
        const OpenContainer& parent = open_.back();
        return parent.isArray || parent.awaitsValue;
    }

    // Hands a finished value to its parent; acceptsValue() said there is room for it.
    void add(Value&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return;
        }
        OpenContainer& parent = open_.back();
        if (parent.isArray) {
            pendingItems_.push_back(std::move(value));
            return;
        }
        // In place of the placeholder the key came with.
        Value& placeholder = pendingEntries_.back().second;
        std::destroy_at(&placeholder);
        std::construct_at(&placeholder, std::move(value));
        parent.awaitsValue = false;
    }

    Array takeItemsFrom(std::size_t first) {
        auto begin = pendingItems_.begin() + static_cast<std::ptrdiff_t>(first);
        Array::Storage items(std::make_move_iterator(begin), std::make_move_iterator(pendingItems_.end()));
        pendingItems_.erase(begin, pendingItems_.end());
        Array array(std::move(items));
        if (freezes_)
            array.freeze();
        return array;
    }

    Dictionary takeEntriesFrom(std::size_t first) {
        auto begin = pendingEntries_.begin() + static_cast<std::ptrdiff_t>(first);
        Dictionary::Storage entries(std::make_move_iterator(begin),
                                    std::make_move_iterator(pendingEntries_.end()));
        pendingEntries_.erase(begin, pendingEntries_.end());
        Dictionary dictionary = Dictionary::fromEntries(std::move(entries));
        if (freezes_)
            dictionary.freeze();
        return dictionary;
    }

    XmlTokenizer tokenizer_;
    const char* end_;
    std::size_t maxDepth_;
    // Each container is frozen as it closes, while its elements are still in the cache.
    bool freezes_;
    // A builder of the items of one share of an array, which stands at the bottom of open_.
    bool readsItems_ = false;
    // The most containers open at once, counting one being opened.
    std::size_t deepest_ = 0;
    std::vector<OpenContainer> open_;
    std::vector<Value> pendingItems_;
    std::vector<Dictionary::Entry> pendingEntries_;
    Wrapper wrapper_ = Wrapper::None;
    std::optional<Value> root_;
};

} // namespace

std::optional<Value> XmlPropertyListReader::read(std::string_view bytes, std::size_t maxDepth, bool frozen) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    return Builder(bytes, maxDepth, frozen).build();
}

} // namespace foundation
