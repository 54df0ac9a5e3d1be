/*
 * Merges two inputs, the journal's file and the launcher's announcements, into one stream of
 * events with rising sequence numbers. Both inputs end in publishLine(), which drops malformed
 * lines and those at or below lastSequence_, and passes the rest to the callback given to start().
 */
#include "hosts/settings/DeviceJournalSource.h"

#include "hosts/device/DevicePaths.h"
#include "hosts/device/JournalFile.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/JournalRelay.h"

#include <nlohmann/json.hpp>

namespace {

std::string journalPath(std::string_view name) {
    return std::string(device::journalFolderPath) + "/" + std::string(name);
}

} // namespace

DeviceJournalSource::~DeviceJournalSource() = default;

void DeviceJournalSource::start(Publish publish) {
    // Stored before the observer is added, because publishLine() calls it without checking that it
    // is set.
    publish_ = std::move(publish);
    // Announcements are heard before the file is read, so nothing falls between the two;
    // lines the file already had are skipped by their sequence.
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        this, &DeviceJournalSource::announced, notify::JournalRelay::eventNotification);
    for (std::string& line : device::journalfile::lines())
        publishLine(std::move(line));
}

void DeviceJournalSource::clear() {
    notify::JournalRelay::requestClear();
}

std::optional<std::string> DeviceJournalSource::fileVersion(std::uint64_t sequence, bool after) const {
    auto file = foundation::DeviceRoot::resolve(journalPath(device::journalVersionName(sequence, after)));
    if (!file)
        return std::nullopt;
    auto bytes = foundation::FileSystem::read(*file, foundation::Recorder::fileVersionLimit);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

void DeviceJournalSource::announced(void* observer, const std::string&, const std::optional<std::string>&,
                                    const foundation::Dictionary& userInfo) {
    if (auto line = userInfo.string("line"))
        static_cast<DeviceJournalSource*>(observer)->publishLine(std::move(*line));
}

void DeviceJournalSource::publishLine(std::string line) {
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    // Parsing reports bad JSON as a discarded value instead of throwing, and the object test comes
    // first because indexing another type by key would throw. A missing key reads as null and
    // fails its type test.
    if (!parsed.is_object() || !parsed["sequence"].is_number_unsigned() || !parsed["kind"].is_string())
        return;
    auto sequence = parsed["sequence"].get<std::uint64_t>();
    // If the file ended at 41, an announcement of 41 is dropped and 42 passes. Sequence 0 is never
    // published, as the mark starts there.
    if (sequence <= lastSequence_)
        return;
    lastSequence_ = sequence;
    publish_(sequence, std::move(line), parsed["kind"] == foundation::Recorder::kindCleared);
}
