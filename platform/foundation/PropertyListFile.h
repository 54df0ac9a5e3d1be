#pragma once

// A property-list file whose root is a dictionary, as every preference file is. Reads
// share one parse of each file until the file changes (PropertyListCache): a change that
// another writer made is seen at the next read all the same.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

struct PropertyListRead {
    enum class Status { Missing, Unreadable, Dictionary };
    Status status = Status::Missing;
    // Empty unless status is Dictionary. Its containers are mutable and unshared.
    Dictionary dictionary;

    bool hasDictionary() const { return status == Status::Dictionary; }
};

// A read for looking only: the dictionary is shared by every reader of the file until the
// file changes, so it must never be changed; deepCopy() gives a tree of one's own.
struct SharedPropertyListRead {
    PropertyListRead::Status status = PropertyListRead::Status::Missing;
    Dictionary dictionary;

    bool hasDictionary() const { return status == PropertyListRead::Status::Dictionary; }
    // The stored value of key as the caller's own (containers copied); nullopt when absent.
    std::optional<Value> valueCopy(std::string_view key) const;
};

class PropertyListFile {
public:
    // By device path ("/var/mobile/Library/Preferences/x.plist"), resolved in the root.
    static PropertyListRead read(std::string_view devicePath);
    static SharedPropertyListRead readShared(std::string_view devicePath);
    // Atomic, durable XML write; a dictionary holding a text XML cannot carry (it can
    // come in a binary file) is written in the binary form instead, which carries every
    // string. When the file exists but cannot be read, its bytes are first kept as
    // "<name>.unreadable" (the newest only), so nothing is destroyed.
    static Result<void> write(std::string_view devicePath, const Dictionary& dictionary);
    // Reads the file as it is now (missing or unreadable: empty), sets key to a copy of
    // value and writes the whole dictionary back, keeping every other key.
    static Result<void> setValue(std::string_view devicePath, std::string key, const Value& value);
    // Writes a document that nobody else holds; it becomes the shared tree of the file, so
    // neither it nor any container in it may be kept or changed after the call.
    static Result<void> writeOwned(std::string_view devicePath, Dictionary document);
    // Before a save that may replace a stored value its writer could not read as the type
    // it expects (a list that is text, say): when `replaces` says the save would, for the
    // file as it is now, the file's bytes are kept as "<name>.unreadable", as for a file
    // that cannot be read at all.
    static Result<void> keepBeforeReplacing(std::string_view devicePath,
                                            const std::function<bool(const Dictionary& stored)>& replaces);

    // The same by host path (bundle resources, test fixtures).
    static PropertyListRead readHost(const std::filesystem::path& path);
    static Result<void> writeHost(const std::filesystem::path& path, const Dictionary& dictionary);
};

} // namespace foundation
