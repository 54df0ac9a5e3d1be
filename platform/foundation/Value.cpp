#include "platform/foundation/Value.h"

#include <cctype>
#include <cstdlib>

namespace foundation {

Array::Array() : items_(std::make_shared<Storage>()) {}
Array::Array(std::initializer_list<Value> values) : items_(std::make_shared<Storage>(values)) {}
Array::Array(Storage values) : items_(std::make_shared<Storage>(std::move(values))) {}

void Array::append(Value value) { items_->push_back(std::move(value)); }

void Array::insert(std::size_t index, Value value) {
    items_->insert(items_->begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

void Array::removeAt(std::size_t index) { items_->erase(items_->begin() + static_cast<std::ptrdiff_t>(index)); }

void Array::set(std::size_t index, Value value) { items_->at(index) = std::move(value); }

Array Array::topLevelCopy() const { return Array(*items_); }

Array Array::deepCopy() const {
    Storage copy;
    copy.reserve(items_->size());
    for (const Value& value : *items_)
        copy.push_back(value.deepCopy());
    return Array(std::move(copy));
}

bool Array::operator==(const Array& other) const { return isSameObject(other) || *items_ == *other.items_; }

Dictionary::Dictionary() : entries_(std::make_shared<Storage>()) {}
Dictionary::Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries)
    : entries_(std::make_shared<Storage>(entries)) {}

const Value* Dictionary::find(std::string_view key) const {
    auto found = entries_->find(key);
    return found == entries_->end() ? nullptr : &found->second;
}

Value* Dictionary::find(std::string_view key) {
    auto found = entries_->find(key);
    return found == entries_->end() ? nullptr : &found->second;
}

void Dictionary::set(std::string key, Value value) { entries_->insert_or_assign(std::move(key), std::move(value)); }

bool Dictionary::remove(std::string_view key) {
    auto found = entries_->find(key);
    if (found == entries_->end())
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
    Dictionary copy;
    *copy.entries_ = *entries_;
    return copy;
}

Dictionary Dictionary::deepCopy() const {
    Dictionary copy;
    for (const auto& [key, value] : *entries_)
        copy.entries_->emplace_hint(copy.entries_->end(), key, value.deepCopy());
    return copy;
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
    if (auto* array = std::get_if<foundation::Array>(&storage_))
        return array->deepCopy();
    if (auto* dictionary = std::get_if<foundation::Dictionary>(&storage_))
        return dictionary->deepCopy();
    return *this;
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber())
        return doubleValue() == other.doubleValue() && integerValue() == other.integerValue();
    return storage_ == other.storage_;
}

} // namespace foundation
