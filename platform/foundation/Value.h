#pragma once

// Property-list values. Arrays and dictionaries are shared, mutable containers:
// copying a Value, an Array or a Dictionary shares the container, as screens that
// hand each other the same lists and rules expect. deepCopy() and topLevelCopy()
// make new containers. A tree can be frozen for good (ContainerNode), after which a
// deep copy of it costs only what is used of the copy.

#include "platform/foundation/ContainerNode.h"
#include "platform/foundation/DataBytes.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Value;

struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

struct Data {
    DataBytes bytes;
    bool operator==(const Data&) const = default;
};

class Array {
public:
    using Storage = std::vector<Value>;

    Array();
    Array(std::initializer_list<Value> values);
    explicit Array(Storage values);

    std::size_t size() const;
    bool empty() const;
    const Value& at(std::size_t index) const;
    Value& at(std::size_t index);
    const Value& operator[](std::size_t index) const;
    Value& operator[](std::size_t index);

    void append(Value value);
    void insert(std::size_t index, Value value);
    void removeAt(std::size_t index);
    void set(std::size_t index, Value value);
    void clear();

    Storage::const_iterator begin() const;
    Storage::const_iterator end() const;
    Storage::iterator begin();
    Storage::iterator end();

    // The elements for a walk that only reads them and keeps no handle to a nested
    // container: a copy not yet made is read where its elements lie.
    const Storage& contents() const;

    // A new array holding the same elements (nested containers stay shared).
    Array topLevelCopy() const;
    Array deepCopy() const;
    // See Dictionary.
    void freeze();
    Array frozenCopy() const;
    bool isSameObject(const Array& other) const;
    bool operator==(const Array& other) const;
    // See Value.
    bool isIdenticalTo(const Array& other) const;

private:
    using Node = ContainerNode<Storage>;
    explicit Array(std::shared_ptr<Node> node) : node_(std::move(node)) {}

    std::shared_ptr<Node> node_;
};

// Entries are kept sorted by key in one flat vector: a parsed tree builds each
// dictionary in one allocation and frees it in one, and lookups search by halves.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using Storage = std::vector<Entry>;

    Dictionary();
    // As a map is built from a list: of equal keys, the first stays.
    Dictionary(std::initializer_list<std::pair<const std::string, Value>> entries);
    // Entries in any order; of equal keys, the last stays, as set() leaves it.
    static Dictionary fromEntries(Storage entries);

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const;
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear();

    // Typed lookups: a value of another type counts as absent.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<Array> array(std::string_view key) const;
    std::optional<Dictionary> dictionary(std::string_view key) const;

    std::vector<std::string> keys() const;
    // In the order of the keys.
    Storage::const_iterator begin() const;
    Storage::const_iterator end() const;
    // See Array::contents.
    const Storage& contents() const;
    // find() for the same kind of walk: a copy not yet made is read where its entries lie.
    const Value* findInContents(std::string_view key) const;

    Dictionary topLevelCopy() const;
    Dictionary deepCopy() const;
    // From now on the tree never changes: a deep copy of it shares its containers until
    // the copy's owner uses them. Only for a tree that no other holder may still change;
    // a lazy copy in it is replaced by the frozen container it copies.
    void freeze();
    // A frozen tree with the same contents: containers already frozen are shared, the
    // others copied.
    Dictionary frozenCopy() const;
    bool isSameObject(const Dictionary& other) const;
    bool operator==(const Dictionary& other) const;
    // See Value.
    bool isIdenticalTo(const Dictionary& other) const;

private:
    using Node = ContainerNode<Storage>;
    explicit Dictionary(Storage sortedEntries);
    explicit Dictionary(std::shared_ptr<Node> node) : node_(std::move(node)) {}

    std::shared_ptr<Node> node_;
};

class Value {
public:
    enum class Type { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };

    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(const char* text) : storage_(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Value(T number) : storage_(static_cast<std::int64_t>(number)) {}
    Value(double number) : storage_(number) {}
    Value(bool flag) : storage_(flag) {}
    Value(foundation::Date date) : storage_(date) {}
    Value(foundation::Data data) : storage_(std::move(data)) {}
    Value(foundation::Array array) : storage_(std::move(array)) {}
    Value(foundation::Dictionary dictionary) : storage_(std::move(dictionary)) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isString() const { return type() == Type::String; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    std::optional<bool> asBoolean() const;
    const foundation::Date* asDate() const { return std::get_if<foundation::Date>(&storage_); }
    const foundation::Data* asData() const { return std::get_if<foundation::Data>(&storage_); }
    std::optional<foundation::Array> asArray() const;
    std::optional<foundation::Dictionary> asDictionary() const;
    // The container itself, for walks over a tree that need no handle of their own.
    const foundation::Array* arrayIfAny() const { return std::get_if<foundation::Array>(&storage_); }
    const foundation::Dictionary* dictionaryIfAny() const {
        return std::get_if<foundation::Dictionary>(&storage_);
    }

    // The system's truth of any value: a number is true when non-zero; a text when,
    // after leading white space, it begins with Y, y, T, t or a digit 1 to 9.
    bool boolValue() const;
    // A number as an integer (reals truncated); a text's leading decimal integer; else 0.
    std::int64_t integerValue() const;
    // A number as a real; a text's leading decimal number; else 0.
    double doubleValue() const;

    Value deepCopy() const;
    // See Dictionary.
    void freeze();
    Value frozenCopy() const;
    // Deep equality; integers and reals compare by numeric value.
    bool operator==(const Value& other) const;
    // Deep equality of types too, as a file would hold them: an integer is not a real.
    bool isIdenticalTo(const Value& other) const;

private:
    std::variant<std::string, std::int64_t, double, bool, foundation::Date, foundation::Data,
                 foundation::Array, foundation::Dictionary>
        storage_;
};

template <> Array::Storage copyOfElements(const Array::Storage& elements);
template <> Dictionary::Storage copyOfElements(const Dictionary::Storage& entries);

inline std::size_t Array::size() const {
    return node_->contents().size();
}
inline bool Array::empty() const {
    return node_->contents().empty();
}
inline const Value& Array::at(std::size_t index) const {
    return node_->items().at(index);
}
inline Value& Array::at(std::size_t index) {
    return node_->items().at(index);
}
inline const Value& Array::operator[](std::size_t index) const {
    return node_->items()[index];
}
inline Value& Array::operator[](std::size_t index) {
    return node_->items()[index];
}
inline void Array::clear() {
    node_->itemsToChange().clear();
}
inline Array::Storage::const_iterator Array::begin() const {
    return node_->items().cbegin();
}
inline Array::Storage::const_iterator Array::end() const {
    return node_->items().cend();
}
inline Array::Storage::iterator Array::begin() {
    return node_->items().begin();
}
inline Array::Storage::iterator Array::end() {
    return node_->items().end();
}
inline const Array::Storage& Array::contents() const {
    return node_->contents();
}
inline bool Array::isSameObject(const Array& other) const {
    return node_ == other.node_;
}
inline std::size_t Dictionary::size() const {
    return node_->contents().size();
}
inline bool Dictionary::empty() const {
    return node_->contents().empty();
}
inline void Dictionary::clear() {
    node_->itemsToChange().clear();
}
inline Dictionary::Storage::const_iterator Dictionary::begin() const {
    return node_->items().cbegin();
}
inline Dictionary::Storage::const_iterator Dictionary::end() const {
    return node_->items().cend();
}
inline const Dictionary::Storage& Dictionary::contents() const {
    return node_->contents();
}
inline bool Dictionary::isSameObject(const Dictionary& other) const {
    return node_ == other.node_;
}

} // namespace foundation
