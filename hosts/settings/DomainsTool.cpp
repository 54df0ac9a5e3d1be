/*
 * Answers JSON requests that list, show and edit the property lists in the device's preferences
 * folder. handle() chooses the action. list() and read() turn files into JSON, with tree()
 * converting the values; change() loads a domain's document, finds the target with containerOf(),
 * makes the new value with valueOf() and writes the document out. No state is kept between
 * requests, so each one goes back to the files.
 */
#include "hosts/settings/DomainsTool.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/HexDigit.h"
#include "platform/foundation/Iso8601Date.h"
#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace domainstool {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Error;
using foundation::Result;
using foundation::Value;
using nlohmann::json;

namespace {

constexpr const char* folder = "/var/mobile/Library/Preferences";
constexpr int maximumDepth = 64;

Error invalid(std::string message) {
    return Error{Error::Kind::Invalid, std::move(message)};
}

std::string fileOf(const std::string& domain) {
    return std::string(folder) + "/" + domain + ".plist";
}

// Recursion adds one to the depth per level, with the domain's dictionary at 0. Values at depth 64
// are still converted; anything at 65 is replaced by a placeholder string, which bounds the stack
// that a deeply nested file can use.
json tree(const Value& value, int depth) {
    if (depth > maximumDepth)
        return {{"type", "string"}, {"value", "…"}};
    switch (value.type()) {
    case Value::Type::String:
        return {{"type", "string"}, {"value", *value.asString()}};
    case Value::Type::Integer:
        return {{"type", "integer"}, {"value", *value.asInteger()}};
    case Value::Type::Real:
        return {{"type", "real"}, {"value", *value.asReal()}};
    case Value::Type::Boolean:
        return {{"type", "boolean"}, {"value", *value.asBoolean()}};
    case Value::Type::Date:
        return {{"type", "date"},
                {"value", foundation::Iso8601Date::format(value.asDate()->secondsSince1970)}};
    case Value::Type::Data:
        return {{"type", "data"}, {"value", foundation::Base64::encode(value.asData()->bytes)}};
    case Value::Type::Array: {
        json items = json::array();
        const Array array = *value.asArray();
        for (const Value& item : array)
            items.push_back(tree(item, depth + 1));
        return {{"type", "array"}, {"items", items}};
    }
    // The one type that leaves the switch; the code below dereferences asDictionary() and relies
    // on the other cases having returned.
    case Value::Type::Dictionary:
        break;
    }
    // An array of entries keeps the order in which the dictionary iterates, where a JSON object of
    // this library would sort its keys. A key "volume" with the integer 3 becomes an entry with
    // key "volume", type "integer" and value 3.
    json entries = json::array();
    const Dictionary dictionary = *value.asDictionary();
    for (const auto& [key, item] : dictionary) {
        json entry = tree(item, depth + 1);
        entry["key"] = key;
        entries.push_back(entry);
    }
    return {{"type", "dictionary"}, {"entries", entries}};
}

// Names and states only: a domain's tree is sent when it is opened, so a heavy file costs
// nothing while nobody looks at it.
Result<json> list() {
    json domains = json::array();
    std::vector<std::string> names;
    std::error_code error;
    if (auto host = foundation::DeviceRoot::resolve(folder)) {
        // A folder that cannot be opened sets the error code and gives an empty loop, so the
        // answer is an empty list and not a failure.
        for (const auto& file : fs::directory_iterator(*host, error)) {
            // stem() removes the last extension only: "lan.example.app.plist" gives
            // "lan.example.app", from which fileOf() builds the same file name again.
            std::string name = file.path().stem().string();
            if (file.path().extension() == ".plist" && foundation::DeviceRoot::isValidDomain(name))
                names.push_back(name);
        }
    }
    // Directory iteration has no promised order, so sorting keeps the list steady between
    // requests.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // A file that does not parse to a dictionary stays in the list, marked by its status.
        const bool readable = foundation::PropertyListFile::readShared(fileOf(name)).hasDictionary();
        domains.push_back({{"domain", name}, {"status", readable ? "read" : "unreadable"}});
    }
    return json{{"domains", domains}};
}

Result<json> read(const json& request) {
    std::string domain = request.value("domain", "");
    // Checked before fileOf(), which pastes the name into a path as it is.
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return invalid("not a preference domain: " + domain);
    auto file = foundation::PropertyListFile::readShared(fileOf(domain));
    // A value is sent for an unreadable file too, so the status is what tells it from an empty
    // one.
    return json{{"domain", domain},
                {"status", file.hasDictionary() ? "read" : "unreadable"},
                {"value", tree(file.dictionary, 0)}};
}

Result<Value> valueOf(const json& request) {
    std::string type = request.value("type", "");
    const json& given = request["value"];
    // Text and bare JSON literals meet here as text: the number 5 and the string "5" both reach
    // the parsers as 5, and the literal true as "true".
    std::string text = given.is_string() ? given.get<std::string>() : given.dump();
    if (type == "string")
        return Value(text);
    if (type == "integer") {
        std::int64_t number = 0;
        auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be one number within 64 signed bits. "12" passes; "12a", "+12",
        // "1.0", an empty text and an overflowing number are refused.
        if (failure != std::errc() || end != text.data() + text.size())
            return invalid("not an integer: " + text);
        return Value(number);
    }
    if (type == "real") {
        char* end = nullptr;
        double number = std::strtod(text.c_str(), &end);
        // The end pointer must reach the end of the text, so "1e3" gives 1000 and "1.5x" is
        // refused. Empty text needs its own test, because there strtod stops at the start, which
        // is also the end.
        if (text.empty() || end != text.c_str() + text.size())
            return invalid("not a number: " + text);
        return Value(number);
    }
    if (type == "boolean") {
        // Spellings are matched exactly, so "yes" or "True" is refused.
        if (text == "true" || text == "YES" || text == "1")
            return Value(true);
        if (text == "false" || text == "NO" || text == "0")
            return Value(false);
        return invalid("not a boolean: " + text);
    }
    if (type == "date") {
        auto seconds = foundation::Iso8601Date::parse(text);
        if (!seconds)
            return invalid("not a date (2024-01-02T03:04:05Z): " + text);
        return Value(foundation::Date{*seconds});
    }
    if (type == "data") {
        foundation::Data data;
        // Two digits make one byte: "1234" gives 1 * 16 + 2 = 18 and 3 * 16 + 4 = 52. In "123" the
        // last digit has no partner, so the whole text is refused. Empty text gives empty data.
        for (std::size_t index = 0; index < text.size(); index += 2) {
            auto high = foundation::HexDigit::value(text[index]);
            auto low = index + 1 < text.size() ? foundation::HexDigit::value(text[index + 1]) : std::nullopt;
            if (!high || !low)
                return invalid("not hexadecimal bytes: " + text);
            data.bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
        }
        return Value(std::move(data));
    }
    if (type == "array")
        return Value(Array());
    if (type == "dictionary")
        return Value(Dictionary());
    return invalid("no type " + type);
}

// A step into an array: a whole number from zero, however the JSON spelled it.
std::optional<std::size_t> indexOf(const json& step) {
    // Signed and unsigned integers both count as integers here, while 2.0 and the string "2" do
    // not. An unsigned number beyond the signed range turns negative in the comparison and is
    // refused as well.
    if (!step.is_number_integer() || step.get<std::int64_t>() < 0)
        return std::nullopt;
    return step.get<std::size_t>();
}

// The container that holds the path's last step, followed from the domain's dictionary.
Result<Value> containerOf(const Dictionary& domain, const json& path) {
    Value current(domain);
    // Stops one step short: for the path "a", 2, "b" it follows "a" and 2 and leaves "b" to
    // change(). With a single step the loop does not run, and the result is the domain's
    // dictionary.
    for (std::size_t step = 0; step + 1 < path.size(); ++step) {
        const json& name = path[step];
        const Value* next = nullptr;
        std::optional<std::size_t> index = indexOf(name);
        // The kind of step must suit the container: text looks up a key, an index looks up an
        // item, and the string "0" does not enter an array.
        if (auto dictionary = current.asDictionary(); dictionary && name.is_string())
            next = dictionary->find(name.get<std::string>());
        else if (auto array = current.asArray(); array && index && *index < array->size())
            next = &array->at(*index);
        // A missing item and a plain value are refused alike, so what this returns is an array or
        // a dictionary.
        if (next == nullptr || !(next->isArray() || next->isDictionary()))
            return invalid("no container at step " + std::to_string(step + 1) + " of the path");
        current = *next;
    }
    return current;
}

// Checks, loads and edits before it writes, so every error returned ahead of the write leaves the
// file as it was.
Result<json> change(const json& request, bool remove) {
    std::string domain = request.value("domain", "");
    const json& path = request["path"];
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return invalid("not a preference domain: " + domain);
    if (!path.is_array() || path.empty())
        return invalid("a change needs a path");
    Dictionary document = foundation::PropertyListFile::read(fileOf(domain)).dictionary;
    auto container = containerOf(document, path);
    if (!container)
        return container.error();
    std::optional<Value> value;
    // The value stays empty for a removal; only the set branches below dereference it.
    if (!remove) {
        auto made = valueOf(request);
        if (!made)
            return made.error();
        value = *made;
    }
    const json& last = path.back();
    if (auto dictionary = container->asDictionary(); dictionary && last.is_string()) {
        if (remove && !dictionary->remove(last.get<std::string>()))
            return invalid("no key " + last.get<std::string>());
        if (!remove)
            dictionary->set(last.get<std::string>(), *value);
    } else if (auto array = container->asArray(); array && indexOf(last)) {
        std::size_t index = *indexOf(last);
        // With three items, a set accepts 0 to 3, where 3 appends, and a removal accepts 0 to 2.
        if (index > array->size() || (remove && index == array->size()))
            return invalid("no item " + std::to_string(index));
        if (remove)
            array->removeAt(index);
        else if (index == array->size())
            array->append(*value);
        else
            array->at(index) = *value;
    } else {
        return invalid("the path's last step does not fit its container");
    }
    // As `defaults write`: the whole file, atomically, and no notification.
    if (auto written = foundation::PropertyListFile::write(fileOf(domain), document); !written)
        return written.error();
    return json{{"ok", true}};
}

} // namespace

Result<json> handle(const json& request) {
    // A request without an action gets the empty string here and falls through to the error at the
    // end.
    std::string action = request.value("action", "");
    if (action == "list")
        return list();
    if (action == "read")
        return read(request);
    if (action == "set" || action == "delete")
        return change(request, action == "delete");
    return invalid("no action " + action);
}

} // namespace domainstool
