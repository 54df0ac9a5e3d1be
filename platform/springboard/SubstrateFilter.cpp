/*
 * Turns a filter plist into two lists of names and tells whether a process is on either. read
 * loads the file and passes its dictionary to create, which checks the shape; the constructor is
 * private, so other code gets its filters through these two.
 */
#include "platform/springboard/SubstrateFilter.h"

#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <optional>

namespace springboard {

namespace {

using foundation::Error;

// The texts of an optional array; nullopt when the key holds something else.
std::optional<std::vector<std::string>> textsOf(const foundation::Dictionary& filter, std::string_view key) {
    // Keeps three cases apart: a missing key gives an empty list, an array its texts, anything
    // else nullopt. An array of "A", 5 and "B" gives "A" and "B".
    const foundation::Value* value = filter.find(key);
    if (value == nullptr)
        return std::vector<std::string>{};
    std::optional<foundation::Array> array = value->asArray();
    if (!array)
        return std::nullopt;
    std::vector<std::string> texts;
    for (const foundation::Value& entry : *array) {
        if (const std::string* text = entry.asString())
            texts.push_back(*text);
    }
    return texts;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    // The comparison is exact, so case matters and there are no wildcards.
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

SubstrateFilter::SubstrateFilter(std::vector<std::string> bundles, std::vector<std::string> executables)
    : bundles_(std::move(bundles)), executables_(std::move(executables)) {}

foundation::Result<SubstrateFilter> SubstrateFilter::create(const foundation::Dictionary& plist) {
    std::optional<foundation::Dictionary> filter = plist.dictionary("Filter");
    if (!filter)
        return Error{Error::Kind::Invalid, "no Filter dictionary"};
    std::optional<std::vector<std::string>> bundles = textsOf(*filter, "Bundles");
    std::optional<std::vector<std::string>> executables = textsOf(*filter, "Executables");
    // Only a wrong type fails. A filter with neither key passes with two empty lists and matches
    // no process.
    if (!bundles || !executables)
        return Error{Error::Kind::Invalid, "Bundles or Executables is not an array"};
    return SubstrateFilter(std::move(*bundles), std::move(*executables));
}

foundation::Result<SubstrateFilter> SubstrateFilter::read(std::string_view devicePath) {
    foundation::SharedPropertyListRead read = foundation::PropertyListFile::readShared(devicePath);
    if (!read.hasDictionary())
        return Error{Error::Kind::Unreadable, std::string(devicePath) + " is missing or not a property list"};
    foundation::Result<SubstrateFilter> filter = create(read.dictionary);
    // create does not know the file, so its message gets the path in front here; the error kind is
    // kept.
    if (!filter)
        return Error{filter.error().kind, std::string(devicePath) + ": " + filter.error().message};
    return filter;
}

bool SubstrateFilter::matches(std::string_view bundleIdentifier, std::string_view executableName) const {
    // One hit is enough: a listed bundle identifier matches whatever the executable is called.
    return contains(bundles_, bundleIdentifier) || contains(executables_, executableName);
}

} // namespace springboard
