#pragma once

// The device's journal, kept by the launcher: the newest `capacity` events of every
// process, one JSON line each (RecordedEventJson), in device::journalFileName, so
// the history outlives a respring and a reboot. The bytes a file write replaced and
// wrote are kept beside it (device::journalVersionName) while their event
// is kept and within a budget, so the page can show the write as a diff; the event's
// "before" and "after" details then give their sizes.

#include "platform/foundation/Recorder.h"
#include "platform/foundation/Result.h"
#include "platform/notify/JournalRelay.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace launcher {

class Journal {
public:
    static constexpr std::size_t capacity = 10000;
    // Versions beyond it go, oldest first, though their events stay.
    static constexpr std::uintmax_t versionBudget = 64 * 1024 * 1024;
    // Details that would make a longer line are left out, with their size.
    static constexpr std::size_t maximumLineBytes = notify::JournalRelay::largestDetails;

    struct Entry {
        std::uint64_t sequence = 0;
        std::string line;
    };

    // Reads what the folder's journal holds (the newest `capacity` lines that are events)
    // and continues it. token is blotted out of every line; bootMilliseconds is the
    // monotonic clock at the device's boot.
    static foundation::Result<std::unique_ptr<Journal>> open(std::filesystem::path folder, std::string token,
                                                             std::int64_t bootMilliseconds);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Journals event under the journal's next sequence and returns its line.
    std::string add(foundation::RecordedEvent event);
    // Forgets every event and version; the clear itself is journaled (Recorder::kindCleared)
    // and its line returned.
    std::string clear();

    const std::deque<Entry>& entries() const { return entries_; }
    // An event of the launcher itself, at this moment.
    static foundation::RecordedEvent launcherEvent(std::string kind, std::string name,
                                                   foundation::Dictionary details = {});

private:
    Journal(std::filesystem::path folder, std::string token, std::int64_t bootMilliseconds);
    foundation::Result<void> load();
    foundation::Result<void> rewrite();
    void rewriteOrWarn();
    foundation::Result<void> openForAppending();
    void append(Entry entry);
    std::filesystem::path versionPath(std::uint64_t sequence, bool after) const;
    std::string lineOf(const foundation::RecordedEvent& event) const;
    void keepVersions(foundation::RecordedEvent& event);
    void forgetVersions(std::uint64_t sequence);
    void keepWithinBudget();

    std::filesystem::path folder_;
    std::string token_;
    std::int64_t bootMilliseconds_ = 0;
    std::deque<Entry> entries_;
    std::uint64_t nextSequence_ = 1;
    int file_ = -1;
    std::size_t linesInFile_ = 0;
    // Bytes of the versions kept, by sequence.
    std::map<std::uint64_t, std::uintmax_t> versions_;
    std::uintmax_t versionBytes_ = 0;
};

} // namespace launcher
