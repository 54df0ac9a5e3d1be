/*
 * Implements property-list values: a Value holds one scalar or container, and Array and Dictionary
 * reach their elements through a node. Copying, freezing and comparing go down the tree by turns,
 * Value calling its container and the container its elements. A node is plain, frozen or a lazy
 * copy of a frozen one, and copying and freezing choose their way by that state. Dictionary
 * entries stay sorted by key without repeats, which lookup, insertion and comparison rely on.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace foundation {

// Each element goes through Value::deepCopy(), which takes the copy down into nested containers; a
// frozen one among them becomes a lazy copy.
template <> Array::Storage copyOfElements(const Array::Storage& elements) {
    Array::Storage copy;
    copy.reserve(elements.size());
    for (const Value& value : elements)
        copy.push_back(value.deepCopy());
    return copy;
}

template <> Dictionary::Storage copyOfElements(const Dictionary::Storage& entries) {
    Dictionary::Storage copy;
    copy.reserve(entries.size());
    for (const auto& [key, value] : entries)
        copy.emplace_back(key, value.deepCopy());
    return copy;
}

namespace {

// A deep copy: of a frozen container or a lazy copy, a lazy copy of the frozen one; of
// any other, contents of its own.
template <typename Node, typename Container>
Container deepCopyOf(const std::shared_ptr<Node>& node, Container (*made)(std::shared_ptr<Node>)) {
    if (node->isFrozen())
        return made(std::make_shared<Node>(std::shared_ptr<const Node>(node)));
    // The new node refers to the frozen source and not to this lazy node, so copies of copies do
    // not form a chain.
    if (node->isLazy())
        return made(std::make_shared<Node>(node->source()));
    return made(std::make_shared<Node>(copyOfElements(node->contents())));
}

// Freezes a container that nobody else may change; a lazy copy gives way to the frozen
// container it copies, whose contents it would have.
template <typename Node> void freezeNode(std::shared_ptr<Node>& node, auto freezeElement) {
    // A frozen node has frozen contents all the way down, so the walk can stop here.
    if (node->isFrozen())
        return;
    if (node->isLazy()) {
        // Only this container's pointer changes; another holder of the lazy node keeps that node.
        // The cast just fits the pointer's type, as the source is frozen already.
        node = std::const_pointer_cast<Node>(node->source());
        return;
    }
    for (auto& element : node->items())
        freezeElement(element);
    // Marked last, once every element is frozen, so that the mark holds for the whole tree below;
    // frozenCopy() and the lazy copies rely on that.
    node->markFrozen();
}

} // namespace

Array::Array() : node_(std::make_shared<Node>()) {}
Array::Array(std::initializer_list<Value> values) : node_(std::make_shared<Node>(Storage(values))) {}
Array::Array(Storage values) : node_(std::make_shared<Node>(std::move(values))) {}

void Array::append(Value value) {
    node_->itemsToChange().push_back(std::move(value));
}

void Array::insert(std::size_t index, Value value) {
    Storage& items = node_->itemsToChange();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

void Array::removeAt(std::size_t index) {
    Storage& items = node_->itemsToChange();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void Array::set(std::size_t index, Value value) {
    node_->itemsToChange().at(index) = std::move(value);
}

// Only the list is new: the elements are copied as plain Values, not through deepCopy().
Array Array::topLevelCopy() const {
    return Array(node_->items());
}

Array Array::deepCopy() const {
    return deepCopyOf<Node, Array>(node_, [](std::shared_ptr<Node> node) { return Array(std::move(node)); });
}

void Array::freeze() {
    freezeNode(node_, [](Value& value) { value.freeze(); });
}

// Leaves this array as it is, unlike freeze(). A frozen array is handed out itself and a lazy copy
// gives its frozen source, so only a plain one costs a walk, in which the elements are frozen
// before the new node is marked.
Array Array::frozenCopy() const {
    if (node_->isFrozen())
        return *this;
    if (node_->isLazy())
        return Array(std::const_pointer_cast<Node>(node_->source()));
    Storage copy;
    copy.reserve(node_->contents().size());
    for (const Value& value : node_->contents())
        copy.push_back(value.frozenCopy());
    Array frozen(std::move(copy));
    frozen.node_->markFrozen();
    return frozen;
}

bool Array::operator==(const Array& other) const {
    // A lazy copy reads the very contents of the frozen array it copies.
    return &node_->contents() == &other.node_->contents() || node_->contents() == other.node_->contents();
}

// Stricter than ==: the integer 1 and the real 1.0 are equal but not identical. Arrays of
// different lengths differ here too, as std::ranges::equal takes the sizes into account.
bool Array::isIdenticalTo(const Array& other) const {
    const Storage& mine = node_->contents();
    const Storage& theirs = other.node_->contents();
    return &mine == &theirs || std::ranges::equal(mine, theirs, [](const Value& left, const Value& right) {
        return left.isIdenticalTo(right);
    });
}

namespace {

// Takes an entry and a bare key, in the order std::lower_bound passes them, so a search need not
// build an Entry.
bool keyLess(const Dictionary::Entry& entry, std::string_view key) {
    return entry.first < key;
}

// The entry of key in entries sorted by key, if any.
const Value* findIn(const Dictionary::Storage& entries, std::string_view key) {
    auto found = std::lower_bound(entries.begin(), entries.end(), key, keyLess);
    // lower_bound gives the first entry not before key, which may be a later key or the end, hence
    // both tests. The pointer leads into entries and holds only until they change.
    return found != entries.end() && found->first == key ? &found->second : nullptr;
}

// Sorted by key; of a run of equal keys, only the one that `keepLast` says stays. Parsed
// files come sorted and without repeats, which one pass confirms.
void sortAndMerge(Dictionary::Storage& entries, bool keepLast) {
    auto byKey = [](const Dictionary::Entry& left, const Dictionary::Entry& right) {
        return left.first < right.first;
    };
    auto notBefore = [&](const Dictionary::Entry& left, const Dictionary::Entry& right) {
        return !byKey(left, right);
    };
    // Looks for neighbours that are equal or out of order; without such a pair the keys rise
    // strictly, as they trivially do with one entry or none.
    if (std::ranges::adjacent_find(entries, notBefore) == entries.end())
        return;
    // Stability keeps equal keys in their given order, so that first and last have a meaning: a=1,
    // b=2, a=3 becomes a=1, a=3, b=2, which merges to a=3, b=2 with keepLast and to a=1, b=2
    // without.
    std::ranges::stable_sort(entries, byKey);
    Dictionary::Storage merged;
    merged.reserve(entries.size());
    for (Dictionary::Entry& entry : entries) {
        if (!merged.empty() && merged.back().first == entry.first) {
            if (keepLast)
                merged.back().second = std::move(entry.second);
            continue;
        }
        merged.push_back(std::move(entry));
    }
    entries = std::move(merged);
}

} // namespace

Dictionary::Dictionary() : node_(std::make_shared<Node>()) {}

// Takes the entries as they are: the caller must have them sorted by key and without repeats, or
// lookups miss keys.
Dictionary::Dictionary(Storage sortedEntries) : node_(std::make_shared<Node>(std::move(sortedEntries))) {}

// Of a repeated key the first value stays, whereas fromEntries() keeps the last. The delegated
// constructor does not sort, so the merge must follow at once.
Dictionary::Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries)
    : Dictionary(Storage(entries.begin(), entries.end())) {
    sortAndMerge(node_->items(), false);
}

Dictionary Dictionary::fromEntries(Storage entries) {
    sortAndMerge(entries, true);
    return Dictionary(std::move(entries));
}

bool Dictionary::contains(std::string_view key) const {
    return findIn(node_->contents(), key) != nullptr;
}

const Value* Dictionary::find(std::string_view key) const {
    return findIn(node_->items(), key);
}

const Value* Dictionary::findInContents(std::string_view key) const {
    return findIn(node_->contents(), key);
}

// The caller may change the value in place but must drop the pointer before the next set() or
// remove(), which can move the entries.
Value* Dictionary::find(std::string_view key) {
    return const_cast<Value*>(findIn(node_->items(), key));
}

void Dictionary::set(std::string key, Value value) {
    Storage& entries = node_->itemsToChange();
    // Entries that come in key order, as a parse or a copy gives them, go on at the end.
    if (entries.empty() || entries.back().first < key) {
        entries.emplace_back(std::move(key), std::move(value));
        return;
    }
    // position is the first key not below the new one: for b among a and c it is c, so b goes in
    // before it and the order holds.
    auto position = std::lower_bound(entries.begin(), entries.end(), key, keyLess);
    if (position != entries.end() && position->first == key)
        position->second = std::move(value);
    else
        entries.emplace(position, std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key) {
    Storage& entries = node_->itemsToChange();
    auto found = std::lower_bound(entries.begin(), entries.end(), key, keyLess);
    if (found == entries.end() || found->first != key)
        return false;
    entries.erase(found);
    return true;
}

std::optional<std::string> Dictionary::string(std::string_view key) const {
    const Value* value = findIn(node_->contents(), key);
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

std::optional<Array> Dictionary::array(std::string_view key) const {
    const Value* value = find(key);
    return value ? value->asArray() : std::nullopt;
}

std::optional<Dictionary> Dictionary::dictionary(std::string_view key) const {
    const Value* value = find(key);
    return value ? value->asDictionary() : std::nullopt;
}

// The keys come in ascending order, as the entries are stored.
std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(node_->contents().size());
    for (const auto& entry : node_->contents())
        result.push_back(entry.first);
    return result;
}

Dictionary Dictionary::topLevelCopy() const {
    return Dictionary(Storage(node_->items()));
}

Dictionary Dictionary::deepCopy() const {
    return deepCopyOf<Node, Dictionary>(
        node_, [](std::shared_ptr<Node> node) { return Dictionary(std::move(node)); });
}

void Dictionary::freeze() {
    freezeNode(node_, [](Entry& entry) { entry.second.freeze(); });
}

Dictionary Dictionary::frozenCopy() const {
    if (node_->isFrozen())
        return *this;
    if (node_->isLazy())
        return Dictionary(std::const_pointer_cast<Node>(node_->source()));
    Storage copy;
    copy.reserve(node_->contents().size());
    for (const auto& [key, value] : node_->contents())
        copy.emplace_back(key, value.frozenCopy());
    Dictionary frozen(std::move(copy));
    frozen.node_->markFrozen();
    return frozen;
}

// Both sides are sorted, so they can be compared entry by entry, and the order in which keys were
// set makes no difference.
bool Dictionary::operator==(const Dictionary& other) const {
    // A lazy copy reads the very contents of the frozen dictionary it copies.
    return &node_->contents() == &other.node_->contents() || node_->contents() == other.node_->contents();
}

bool Dictionary::isIdenticalTo(const Dictionary& other) const {
    const Storage& mine = node_->contents();
    const Storage& theirs = other.node_->contents();
    return &mine == &theirs || std::ranges::equal(mine, theirs, [](const Entry& left, const Entry& right) {
        return left.first == right.first && left.second.isIdenticalTo(right.second);
    });
}

std::optional<std::int64_t> Value::asInteger() const {
    if (auto* number = std::get_if<std::int64_t>(&storage_))
        return *number;
    return std::nullopt;
}

std::optional<double> Value::asReal() const {
    if (auto* number = std::get_if<double>(&storage_))
        return *number;
    return std::nullopt;
}

std::optional<bool> Value::asBoolean() const {
    if (auto* flag = std::get_if<bool>(&storage_))
        return *flag;
    return std::nullopt;
}

std::optional<Array> Value::asArray() const {
    if (auto* array = std::get_if<foundation::Array>(&storage_))
        return *array;
    return std::nullopt;
}

std::optional<Dictionary> Value::asDictionary() const {
    if (auto* dictionary = std::get_if<foundation::Dictionary>(&storage_))
        return *dictionary;
    return std::nullopt;
}

namespace {

std::string_view skipLeadingSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

} // namespace

bool Value::boolValue() const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(storage_);
    case Type::Integer:
        return std::get<std::int64_t>(storage_) != 0;
    case Type::Real:
        return std::get<double>(storage_) != 0;
    // Only the first character after any space decides: " yes" and "12" are true, while "no", "0"
    // and blank text are false.
    case Type::String: {
        std::string_view text = skipLeadingSpace(std::get<std::string>(storage_));
        if (text.empty())
            return false;
        char first = text.front();
        return first == 'Y' || first == 'y' || first == 'T' || first == 't' || (first >= '1' && first <= '9');
    }
    default:
        return false;
    }
}

std::int64_t Value::integerValue() const {
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(storage_) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(storage_);
    case Type::Real:
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(std::get<double>(storage_));
    case Type::String: {
        // A string of its own gives strtoll the terminator that a view lacks. The leading number
        // counts, so "12abc" gives 12 and "abc" gives 0, and a number too large stops at the
        // 64-bit limit.
        std::string text(skipLeadingSpace(std::get<std::string>(storage_)));
        return std::strtoll(text.c_str(), nullptr, 10);
    }
    default:
        return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Boolean:
    case Type::Integer:
        return static_cast<double>(integerValue());
    case Type::Real:
        return std::get<double>(storage_);
    case Type::String: {
        std::string text(skipLeadingSpace(std::get<std::string>(storage_)));
        return std::strtod(text.c_str(), nullptr);
    }
    default:
        return 0;
    }
}

Value Value::deepCopy() const {
    if (const foundation::Array* array = arrayIfAny())
        return array->deepCopy();
    if (const foundation::Dictionary* dictionary = dictionaryIfAny())
        return dictionary->deepCopy();
    // Anything but a container is copied as it is, which ends the recursion through
    // copyOfElements().
    return *this;
}

void Value::freeze() {
    if (auto* array = std::get_if<foundation::Array>(&storage_))
        array->freeze();
    else if (auto* dictionary = std::get_if<foundation::Dictionary>(&storage_))
        dictionary->freeze();
}

Value Value::frozenCopy() const {
    if (const foundation::Array* array = arrayIfAny())
        return array->frozenCopy();
    if (const foundation::Dictionary* dictionary = dictionaryIfAny())
        return dictionary->frozenCopy();
    return *this;
}

bool Value::operator==(const Value& other) const {
    // Both tests are needed: 1 and 1.5 have the same integer value, while the integers
    // 9007199254740992 and 9007199254740993 become the same double.
    if (isNumber() && other.isNumber())
        return doubleValue() == other.doubleValue() && integerValue() == other.integerValue();
    return storage_ == other.storage_;
}

bool Value::isIdenticalTo(const Value& other) const {
    // The same index means the same type, so below, the other side has a container to follow
    // whenever this side has one.
    if (storage_.index() != other.storage_.index())
        return false;
    if (const foundation::Array* array = arrayIfAny())
        return array->isIdenticalTo(*other.arrayIfAny());
    if (const foundation::Dictionary* dictionary = dictionaryIfAny())
        return dictionary->isIdenticalTo(*other.dictionaryIfAny());
    return storage_ == other.storage_;
}

} // namespace foundation
