#pragma once

// Values shared by the property-list tests.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <limits>
#include <string>

namespace foundation::testing {

// One of every type, with the texts and numbers that tend to break writers.
inline Dictionary everyType() {
    Data bytes;
    for (int index = 0; index < 200; ++index)
        bytes.bytes.push_back(static_cast<std::uint8_t>(index * 7));
    return Dictionary{
        {"text", "plain & <escaped> \"quoted\" 'apostrophe'"},
        {"unicode", "Ünïcode 漢字 😀"},
        {"empty", ""},
        {"spaces", "  "},
        {"lines", "one\ntwo\tthree\r"},
        {"integer", 42},
        {"negative", -7},
        {"largest", std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min()},
        {"real", 0.1},
        {"tiny", -2.5e-300},
        {"whole", 3.0},
        {"yes", true},
        {"no", false},
        {"date", Date{1614834367}}, // 2021-03-04T05:06:07Z
        {"data", bytes},
        {"emptyData", Data{}},
        {"list", Array{1, "two", Array{}, Dictionary{}}},
        {"nested", Dictionary{{"inner", Dictionary{{"deeper", Array{"x"}}}}}},
        {"ключ 键", "non-ASCII key"},
    };
}

// Arrays nested `depth` levels deep around one string.
inline Value nestedArrays(std::size_t depth) {
    Value value = "bottom";
    for (std::size_t level = 0; level < depth; ++level)
        value = Array{value};
    return value;
}

// Equal and of the same types all the way down (Value's == lets 3 equal 3.0).
inline bool identical(const Value& left, const Value& right) {
    if (left.type() != right.type())
        return false;
    if (auto leftArray = left.asArray()) {
        auto rightArray = *right.asArray();
        if (leftArray->size() != rightArray.size())
            return false;
        for (std::size_t index = 0; index < leftArray->size(); ++index) {
            if (!identical(leftArray->at(index), rightArray.at(index)))
                return false;
        }
        return true;
    }
    if (auto leftDictionary = left.asDictionary()) {
        auto rightDictionary = *right.asDictionary();
        if (leftDictionary->keys() != rightDictionary.keys())
            return false;
        for (const auto& [key, item] : *leftDictionary) {
            if (!identical(item, *rightDictionary.find(key)))
                return false;
        }
        return true;
    }
    return left == right;
}

} // namespace foundation::testing
