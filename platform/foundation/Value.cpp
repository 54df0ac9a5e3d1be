#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace foundation {

Array::Array() : items_(std::make_shared<Storage>()) {}
Array::Array(std::initializer_list<Value> values) : items_(std::make_shared<Storage>(values)) {}
Array::Array(Storage values) : items_(std::make_shared<Storage>(std::move(values))) {}

void Array::append(Value value) {
    items_->push_back(std::move(value));
}

void Array::insert(std::size_t index, Value value) {
    items_->insert(items_->begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

void Array::removeAt(std::size_t index) {
    items_->erase(items_->begin() + static_cast<std::ptrdiff_t>(index));
}

void Array::set(std::size_t index, Value value) {
    items_->at(index) = std::move(value);
}

Array Array::topLevelCopy() const {
    return Array(*items_);
}

Array Array::deepCopy() const {
    Storage copy;
    copy.reserve(items_->size());
    for (const Value& value : *items_)
        copy.push_back(value.deepCopy());
    return Array(std::move(copy));
}

bool Array::operator==(const Array& other) const {
    return isSameObject(other) || *items_ == *other.items_;
}

namespace {

bool keyLess(const Dictionary::Entry& entry, std::string_view key) {
    return entry.first < key;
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
    if (std::ranges::adjacent_find(entries, notBefore) == entries.end())
        return;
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

Dictionary::Dictionary() : entries_(std::make_shared<Storage>()) {}

Dictionary::Dictionary(Storage sortedEntries)
    : entries_(std::make_shared<Storage>(std::move(sortedEntries))) {}

Dictionary::Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries)
    : Dictionary(Storage(entries.begin(), entries.end())) {
    sortAndMerge(*entries_, false);
}

Dictionary Dictionary::fromEntries(Storage entries) {
    sortAndMerge(entries, true);
    return Dictionary(std::move(entries));
}

Dictionary::Storage::const_iterator Dictionary::lowerBound(std::string_view key) const {
    return std::lower_bound(entries_->begin(), entries_->end(), key, keyLess);
}

const Value* Dictionary::find(std::string_view key) const {
    auto found = lowerBound(key);
    return found != entries_->end() && found->first == key ? &found->second : nullptr;
}

Value* Dictionary::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

void Dictionary::set(std::string key, Value value) {
    // Entries that come in key order, as a parse or a copy gives them, go on at the end.
    if (entries_->empty() || entries_->back().first < key) {
        entries_->emplace_back(std::move(key), std::move(value));
        return;
    }
    auto position = entries_->begin() + (lowerBound(key) - entries_->cbegin());
    if (position != entries_->end() && position->first == key)
        position->second = std::move(value);
    else
        entries_->emplace(position, std::move(key), std::move(value));
}

bool Dictionary::remove(std::string_view key) {
    auto found = lowerBound(key);
    if (found == entries_->end() || found->first != key)
        return false;
    entries_->erase(found);
    return true;
}

std::optional<std::string> Dictionary::string(std::string_view key) const {
    const Value* value = find(key);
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

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_->size());
    for (const auto& entry : *entries_)
        result.push_back(entry.first);
    return result;
}

Dictionary Dictionary::topLevelCopy() const {
    return Dictionary(Storage(*entries_));
}

Dictionary Dictionary::deepCopy() const {
    Storage copy;
    copy.reserve(entries_->size());
    for (const auto& [key, value] : *entries_)
        copy.emplace_back(key, value.deepCopy());
    return Dictionary(std::move(copy));
}

bool Dictionary::operator==(const Dictionary& other) const {
    return isSameObject(other) || *entries_ == *other.entries_;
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
        return static_cast<std::int64_t>(std::get<double>(storage_));
    case Type::String: {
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
    return *this;
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber())
        return doubleValue() == other.doubleValue() && integerValue() == other.integerValue();
    return storage_ == other.storage_;
}

} // namespace foundation
