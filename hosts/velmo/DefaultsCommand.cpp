/*
 * Reads and changes the preference property lists of a device, one file for each domain, directly
 * in the device's folder. main takes out --root, picks a subcommand by its first word and the
 * number of words, sets the device root and runs it. The subcommands get at a domain through
 * readDomain, whose error kind tells a missing file from an unreadable one; write and remove
 * decide by that kind. ValueWords turns the typed words of a write into values. A change of one
 * key reads the whole dictionary, alters it in memory and writes the file back.
 */
#include "hosts/velmo/DefaultsCommand.h"

#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/DefaultsFormat.h"
#include "hosts/velmo/DeviceBusSession.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/HexDigit.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace launcher::defaultscommand {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Error;
using foundation::Result;
using foundation::Value;

namespace {

constexpr int usageStatus = 64;
// A path as the device sees it; DeviceRoot::resolve turns it into the folder to open.
constexpr const char* preferencesFolder = "/var/mobile/Library/Preferences";

constexpr const char* usage =
    "usage: velmo defaults [--root DIR] COMMAND\n"
    "  domains                     every preference domain of the device\n"
    "  read [DOMAIN [KEY]]         everything, one domain, or one key\n"
    "  read-type DOMAIN KEY        the type of one key\n"
    "  write DOMAIN KEY VALUE      VALUE as old-style property-list text, else a string, or typed:\n"
    "                              -string S | -data HEX | -int[eger] N | -float F | -bool[ean] YES|NO |\n"
    "                              -date DATE | -array V... | -array-add V... | -dict K V... | -dict-add K "
    "V...\n"
    "  write DOMAIN PLIST          the whole domain from an old-style dictionary\n"
    "  delete DOMAIN [KEY]         one key, or the whole domain\n";

// com.example.app gives /var/mobile/Library/Preferences/com.example.app.plist. The name goes in as
// it is, so a domain must have passed isValidDomain before its file is touched.
std::string domainPath(const std::string& domain) {
    return std::string(preferencesFolder) + "/" + domain + ".plist";
}

// For mistakes in the words given. Missing, Unreadable and Io errors are built where they arise,
// because callers tell them apart by kind.
Error failure(std::string message) {
    return Error{Error::Kind::Invalid, std::move(message)};
}

Result<Dictionary> readDomain(const std::string& domain) {
    // An invalid name gets the same words as a missing domain but the kind Invalid, and no path is
    // built from it.
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return failure("Domain " + domain + " does not exist");
    auto read = foundation::PropertyListFile::read(domainPath(domain));
    if (read.status == foundation::PropertyListRead::Status::Missing)
        return Error{Error::Kind::Missing, "Domain " + domain + " does not exist"};
    if (!read.hasDictionary())
        return Error{Error::Kind::Unreadable, "Domain " + domain + " is not a readable property list"};
    return read.dictionary;
}

// A folder that cannot be resolved or opened gives an empty list, not an error: with an error code
// passed in, the iterator starts at its end.
std::vector<std::string> domains() {
    std::vector<std::string> names;
    std::error_code error;
    auto folder = foundation::DeviceRoot::resolve(preferencesFolder);
    if (!folder)
        return names;
    for (const auto& file : fs::directory_iterator(*folder, error)) {
        // stem drops just the last extension, so the dots within a domain's name stay.
        std::string domain = file.path().stem().string();
        if (file.path().extension() == ".plist" && foundation::DeviceRoot::isValidDomain(domain))
            names.push_back(domain);
    }
    // A directory is listed in no fixed order; sorting makes the output repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Typed values, as `defaults write` takes them.
class ValueWords {
public:
    // The words are held by reference and must outlive this object. start is the first word to
    // consume: 3 when the value begins there, 4 to skip a flag such as -array.
    ValueWords(const std::vector<std::string>& words, std::size_t start) : words_(words), next_(start) {}

    bool atEnd() const { return next_ >= words_.size(); }

    // One value: a type flag and its word, or a plain word (a string; at the top level,
    // old-style property-list text when it reads as one).
    Result<Value> value(bool plainIsPropertyList) {
        // There must be a word left; the callers make sure of it before they call.
        const std::string& word = words_[next_++];
        // A lone dash is a plain word, and longer words with a dash in front are type flags. The
        // word after a flag is taken unseen, so a negative number is written as -int -5.
        if (!word.starts_with("-") || word.size() < 2)
            return plainIsPropertyList ? propertyListOrString(word) : Value(word);
        if (atEnd())
            return failure(word + " needs a value");
        const std::string& text = words_[next_++];
        if (word == "-string")
            return Value(text);
        if (word == "-int" || word == "-integer")
            return integer(text);
        if (word == "-float")
            return real(text);
        if (word == "-bool" || word == "-boolean")
            return boolean(text);
        if (word == "-date")
            return date(text);
        if (word == "-data")
            return data(text);
        return failure("unknown type " + word);
    }

    // Takes all the words that are left. a -int 3 gives two items, the string a and the number 3;
    // plain words stay strings here and are not read as property lists.
    Result<Array> arrayItems() {
        Array array;
        while (!atEnd()) {
            auto item = value(false);
            if (!item)
                return item.error();
            array.append(*item);
        }
        return array;
    }

    Result<Dictionary> dictionaryEntries() {
        Dictionary dictionary;
        while (!atEnd()) {
            // The key is taken literally, even with a dash in front; only the value may have a
            // type flag, as in size -int 3 name x.
            std::string key = words_[next_++];
            if (atEnd())
                return failure("the key " + key + " has no value");
            auto entry = value(false);
            if (!entry)
                return entry.error();
            dictionary.set(std::move(key), *entry);
        }
        return dictionary;
    }

private:
    // Does not fail: (a, b) becomes an array, and text that does not parse is kept as a string.
    static Value propertyListOrString(const std::string& word) {
        auto parsed = foundation::PropertyList::parseOpenStep(word);
        return parsed ? *parsed : Value(word);
    }
    static Result<Value> integer(const std::string& text) {
        std::int64_t number = 0;
        // The whole word must be a decimal number that fits 64 bits; 12abc, +5 and a larger number
        // are refused.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc() || end != text.data() + text.size())
            return failure("not an integer: " + text);
        return Value(number);
    }
    static Result<Value> real(const std::string& text) {
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would be mistaken for a failure.
        errno = 0;
        double number = std::strtod(text.c_str(), &end);
        // The empty text needs its own test: strtod then stops at the start, which is also the
        // end, and would pass as 0.
        if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE)
            return failure("not a number: " + text);
        return Value(number);
    }
    // Taken by value, since it is lowered in place to accept YES, Yes and yes alike. The unsigned
    // char matters: tolower is undefined for negative values other than EOF.
    static Result<Value> boolean(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (text == "yes" || text == "true" || text == "1")
            return Value(true);
        if (text == "no" || text == "false" || text == "0")
            return Value(false);
        return failure("not a boolean (YES or NO): " + text);
    }
    static Result<Value> date(const std::string& text) {
        auto seconds = defaultsformat::parseDate(text);
        if (!seconds)
            return failure("not a date (2024-01-02 03:04:05 +0000): " + text);
        return Value(foundation::Date{*seconds});
    }
    static Result<Value> data(const std::string& text) {
        foundation::Data bytes;
        // An even length is also what makes text[index + 1] below stay within the text. No digits
        // at all give empty data.
        if (text.size() % 2 != 0)
            return failure("not hexadecimal bytes: " + text);
        for (std::size_t index = 0; index < text.size(); index += 2) {
            auto high = foundation::HexDigit::value(text[index]);
            auto low = foundation::HexDigit::value(text[index + 1]);
            if (!high || !low)
                return failure("not hexadecimal bytes: " + text);
            // The first digit is the high half: 4f gives 4 * 16 + 15 = 79.
            bytes.bytes.push_back(static_cast<std::uint8_t>(*high * 16 + *low));
        }
        return Value(std::move(bytes));
    }

    const std::vector<std::string>& words_;
    std::size_t next_;
};

// Returns success so that a subcommand can end by returning its output line.
Result<void> printLine(const std::string& text) {
    std::printf("%s\n", text.c_str());
    return {};
}

Result<void> read(const std::vector<std::string>& words) {
    // The subcommand's name is words[0], so one word means that no domain was given.
    if (words.size() == 1) {
        Dictionary everything;
        for (const std::string& domain : domains()) {
            // A domain that cannot be read is left out, so one broken file does not stop the rest
            // from being shown.
            if (auto dictionary = readDomain(domain))
                everything.set(domain, *dictionary);
        }
        return printLine(defaultsformat::describe(everything));
    }
    auto dictionary = readDomain(words[1]);
    if (!dictionary)
        return dictionary.error();
    if (words.size() == 2)
        return printLine(defaultsformat::describe(*dictionary));
    // The pointer leads into dictionary, which lives until the line has been printed.
    const Value* value = dictionary->find(words[2]);
    if (value == nullptr)
        return failure("The domain/default pair of (" + words[1] + ", " + words[2] + ") does not exist");
    return printLine(defaultsformat::describeAlone(*value));
}

Result<void> readType(const std::vector<std::string>& words) {
    auto dictionary = readDomain(words[1]);
    if (!dictionary)
        return dictionary.error();
    const Value* value = dictionary->find(words[2]);
    if (value == nullptr)
        return failure("The domain/default pair of (" + words[1] + ", " + words[2] + ") does not exist");
    return printLine("Type is " + defaultsformat::typeName(*value));
}

// The domain as it is (empty when it does not exist yet); an unreadable file is kept
// beside the new one by the write itself.
Dictionary domainForWriting(const std::string& domain) {
    // A missing domain is silently started empty, which is how a first write creates it. An
    // unreadable one starts empty too, but with a message, as its old keys are not in the new
    // file.
    auto dictionary = readDomain(domain);
    if (!dictionary && dictionary.error().kind == Error::Kind::Unreadable)
        std::fprintf(stderr, "velmo defaults: %s; its bytes are kept as %s.unreadable\n",
                     dictionary.error().message.c_str(), domainPath(domain).c_str());
    return dictionary ? *dictionary : Dictionary();
}

// The new value of the key: a typed value, a whole array or dictionary, or one that
// grows what the key holds.
Result<Value> valueToWrite(const std::vector<std::string>& words, const Dictionary& domain) {
    // write handles the three-word form itself, so words[3] exists here.
    const std::string& key = words[2];
    const std::string& flag = words[3];
    ValueWords values(words, 4);
    if (flag == "-array" || flag == "-array-add") {
        auto items = values.arrayItems();
        if (!items)
            return items.error();
        const Value* existing = domain.find(key);
        // Left empty for -array, for a key not set yet, and for a value that is no array; the next
        // test singles out the last case, so that -array-add does not replace a value of another
        // type.
        auto array = flag == "-array-add" && existing ? existing->asArray() : std::nullopt;
        if (flag == "-array-add" && existing && !array)
            return failure("Value for key " + key + " is not an array");
        // The items go onto a deep copy, not onto the array found in domain. With (a) stored,
        // -array-add b gives (a, b) and -array b gives (b); without items, -array gives an empty
        // array.
        Array result = array ? array->deepCopy() : Array();
        for (const Value& item : *items)
            result.append(item);
        return Value(result);
    }
    if (flag == "-dict" || flag == "-dict-add") {
        auto entries = values.dictionaryEntries();
        if (!entries)
            return entries.error();
        const Value* existing = domain.find(key);
        // The same three cases as for arrays. With -dict-add, the names given are set and the
        // other stored entries stay; -dict starts from nothing.
        auto dictionary = flag == "-dict-add" && existing ? existing->asDictionary() : std::nullopt;
        if (flag == "-dict-add" && existing && !dictionary)
            return failure("Value for key " + key + " is not a dictionary");
        Dictionary result = dictionary ? dictionary->deepCopy() : Dictionary();
        for (const auto& [name, entry] : *entries)
            result.set(name, entry);
        return Value(result);
    }
    // Starts at the flag's own place, as that word is either a type flag or the plain value.
    ValueWords single(words, 3);
    auto value = single.value(true);
    // One value is all a key takes: for write D K a b, the word b is refused instead of being
    // dropped.
    if (value && !single.atEnd())
        return failure("unexpected argument " + words.back());
    return value;
}

Result<void> write(const std::vector<std::string>& words) {
    const std::string& domain = words[1];
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return failure("not a preference domain: " + domain);
    Dictionary dictionary;
    // Three words give the whole domain: the dictionary replaces the stored one, and keys it does
    // not name are gone.
    if (words.size() == 3) {
        auto whole = foundation::PropertyList::parseOpenStep(words[2]);
        auto parsed = whole ? whole->asDictionary() : std::nullopt;
        if (!parsed)
            return failure("Rep argument is not a dictionary\nDefaults have not been changed.");
        dictionary = *parsed;
    } else {
        // Read first, because the -add forms build on what the key holds. An error in the value
        // returns before the file is written.
        dictionary = domainForWriting(domain);
        auto value = valueToWrite(words, dictionary);
        if (!value)
            return value.error();
        dictionary.set(words[2], *value);
    }
    // While the device runs, the write shows in its journal.
    auto session = DeviceBusSession::join();
    // session is still alive during this call, as locals are destroyed after the return value is
    // made. Its result is not looked at, so the write goes ahead also when no device could be
    // joined.
    return foundation::PropertyListFile::write(domainPath(domain), dictionary);
}

Result<void> remove(const std::vector<std::string>& words) {
    const std::string& domain = words[1];
    auto dictionary = readDomain(domain);
    // An unreadable domain passes, so that its file can still be deleted as a whole; deleting one
    // key from it fails further down.
    if (!dictionary && dictionary.error().kind != Error::Kind::Unreadable)
        return failure("Domain (" + domain + ") not found.\nDefaults have not been changed.");
    if (words.size() == 2) {
        std::error_code error;
        fs::remove(*foundation::DeviceRoot::resolve(domainPath(domain)), error);
        if (error)
            return Error{Error::Kind::Io, "cannot delete " + domainPath(domain) + ": " + error.message()};
        return {};
    }
    // The order matters: an unreadable domain has no dictionary to call remove on. The file is
    // written again only when the key was there.
    if (!dictionary || !dictionary->remove(words[2]))
        return failure("The domain/default pair of (" + domain + ", " + words[2] +
                       ") does not exist\nDefaults have not been changed.");
    auto session = DeviceBusSession::join();
    return foundation::PropertyListFile::write(domainPath(domain), *dictionary);
}

// The limits count the subcommand's own name, so read with 1 to 3 words takes up to a domain and a
// key. run relies on them and uses words below fewestWords unchecked.
struct Subcommand {
    std::size_t fewestWords;
    std::size_t mostWords;
    Result<void> (*run)(const std::vector<std::string>& words);
};

Result<void> listDomains(const std::vector<std::string>&) {
    std::string list;
    for (const std::string& domain : domains())
        list += (list.empty() ? "" : ", ") + domain;
    return printLine(list);
}

} // namespace

int main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    auto root = commandLine.takeRoot();
    // A reference to the list after --root and its value were taken out, so words[0] is the
    // subcommand wherever the option stood.
    const std::vector<std::string>& words = commandLine.words();
    static const std::pair<const char*, Subcommand> subcommands[] = {
        {"domains", {1, 1, listDomains}}, {"read", {1, 3, read}},     {"read-type", {3, 3, readType}},
        {"write", {3, SIZE_MAX, write}},  {"delete", {2, 3, remove}},
    };
    const Subcommand* subcommand = nullptr;
    for (const auto& [name, candidate] : subcommands) {
        if (!words.empty() && words[0] == name)
            subcommand = &candidate;
    }
    // The null test comes before the limits are read through the pointer. A bad root also ends
    // here, with the usage text.
    if (!root || subcommand == nullptr || words.size() < subcommand->fewestWords ||
        words.size() > subcommand->mostWords) {
        std::fprintf(stderr, "%s", usage);
        return usageStatus;
    }
    // The subcommands name files by device path alone, so the root must be current before one
    // runs.
    foundation::DeviceRoot::setCurrent(*root);
    if (auto done = subcommand->run(words); !done) {
        std::fprintf(stderr, "%s\n", done.error().message.c_str());
        return 1;
    }
    return 0;
}

} // namespace launcher::defaultscommand
