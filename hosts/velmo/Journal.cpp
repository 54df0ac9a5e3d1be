/*
 * Keeps a bounded, numbered list of events in memory and mirrors it in a file of one JSON line per
 * event, with the bytes of file writes in side files under a byte budget. Opening loads the old
 * file and rewrites it before any event is added. Each added event is numbered, has its bytes
 * moved out, becomes a line and is appended; now and then the file is rewritten from memory. The
 * entries, the next sequence and the version sizes are shared by all these steps and must change
 * together.
 */
#include "hosts/velmo/Journal.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RecordedEventJson.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace launcher {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

namespace {

// A journal that has grown past this is read only in part; it never grows so far itself.
constexpr std::size_t maximumFileBytes = 512 * 1024 * 1024;

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match at every position and never finish.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty())
        return;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The sequence of a journal line; nullopt for anything that is not one of its events.
std::optional<std::uint64_t> sequenceOf(const std::string& line) {
    // Parsing without exceptions yields a discarded value for bad text, which is not an object.
    // For a missing key, operator[] adds a null, so the type checks reject it as they do a
    // negative sequence.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_object() || !parsed["sequence"].is_number_unsigned() || !parsed["kind"].is_string())
        return std::nullopt;
    return parsed["sequence"].get<std::uint64_t>();
}

// "12.before" → 12; nullopt for any other name.
std::optional<std::uint64_t> sequenceOfVersion(const fs::path& file) {
    std::string name = file.filename().string();
    auto dot = name.find('.');
    std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
    if (suffix != ".before" && suffix != ".after")
        return std::nullopt;
    std::uint64_t sequence = 0;
    auto [end, failure] = std::from_chars(name.data(), name.data() + dot, sequence);
    // The digits must fill the whole name up to the first dot: 12x.before, .before and a number
    // too large for 64 bits are all refused.
    if (failure != std::errc() || end != name.data() + dot)
        return std::nullopt;
    return sequence;
}

} // namespace

Journal::Journal(fs::path folder, std::string token, std::int64_t bootMilliseconds)
    : folder_(std::move(folder)), token_(std::move(token)), bootMilliseconds_(bootMilliseconds) {}

Journal::~Journal() {
    if (file_ >= 0)
        ::close(file_);
}

// load must come before rewrite, which would otherwise replace the old journal with an empty one.
// rewrite then drops the lines load refused and opens the descriptor that append writes to.
Result<std::unique_ptr<Journal>> Journal::open(fs::path folder, std::string token,
                                               std::int64_t bootMilliseconds) {
    std::unique_ptr<Journal> journal(new Journal(std::move(folder), std::move(token), bootMilliseconds));
    std::error_code error;
    fs::create_directories(journal->folder_ / "versions", error);
    if (error)
        return Error{Error::Kind::Io, "cannot create " + journal->folder_.string() + ": " + error.message()};
    if (auto loaded = journal->load(); !loaded)
        return loaded.error();
    if (auto written = journal->rewrite(); !written)
        return written.error();
    return journal;
}

// load reads these names back from the versions folder through sequenceOfVersion and removes what
// it cannot match, so both must agree on the form.
fs::path Journal::versionPath(std::uint64_t sequence, bool after) const {
    return folder_ / device::journalVersionName(sequence, after);
}

Result<void> Journal::load() {
    auto bytes = foundation::FileSystem::read(folder_ / device::journalFileName, maximumFileBytes);
    // A missing file is an empty journal; any other read failure stops the opening, before rewrite
    // could replace the file.
    if (!bytes && bytes.error().kind != Error::Kind::Missing)
        return bytes.error();
    std::istringstream lines(bytes ? *bytes : std::string());
    for (std::string line; std::getline(lines, line);) {
        auto sequence = sequenceOf(line);
        // Sequences must rise, though gaps are allowed: after 5 and 7 the next expected is 8, so a
        // second 7 or a late 6 is dropped.
        if (!sequence || *sequence < nextSequence_)
            continue; // Not an event, or out of order: a journal someone else wrote into.
        nextSequence_ = *sequence + 1;
        entries_.push_back({*sequence, std::move(line)});
        // No versions are counted yet, so the oldest entry can simply go; the loop below removes
        // its files.
        if (entries_.size() > capacity)
            entries_.pop_front();
    }
    // Versions of events no longer kept go; the others count against the budget.
    std::error_code error;
    for (const auto& file : fs::directory_iterator(folder_ / "versions", error)) {
        auto sequence = sequenceOfVersion(file.path());
        // Only the oldest kept sequence is compared, so with no entries every version file goes.
        bool kept = sequence && !entries_.empty() && *sequence >= entries_.front().sequence;
        std::error_code ignored;
        if (!kept) {
            fs::remove(file.path(), ignored);
            continue;
        }
        auto size = file.file_size(ignored);
        // The before and after files of one event add up under its sequence: 100 and 150 bytes
        // count as 250. A size that cannot be read counts as 0.
        versions_[*sequence] += ignored ? 0 : size;
        versionBytes_ += ignored ? 0 : size;
    }
    keepWithinBudget();
    return {};
}

// The file holds exactly the entries kept, and appending continues it.
Result<void> Journal::rewrite() {
    std::string text;
    for (const Entry& entry : entries_)
        text += entry.line + "\n";
    if (auto written = foundation::FileSystem::writeAtomically(folder_ / device::journalFileName, text);
        !written)
        return written;
    linesInFile_ = entries_.size();
    // The atomic write may have put a new file in place, so a descriptor opened earlier could
    // still point at the old one.
    return openForAppending();
}

// While the device runs, a journal that cannot be written is said, and kept in memory.
void Journal::rewriteOrWarn() {
    if (auto written = rewrite(); !written)
        std::fprintf(stderr, "velmo: the journal cannot be written: %s\n", written.error().message.c_str());
}

// There is no O_CREAT: rewrite has just written the file. On failure file_ is negative, and append
// then keeps entries in memory only.
Result<void> Journal::openForAppending() {
    if (file_ >= 0)
        ::close(file_);
    file_ = ::open((folder_ / device::journalFileName).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (file_ < 0)
        return Error{Error::Kind::Io, "cannot open the journal: " + std::string(std::strerror(errno))};
    return {};
}

std::string Journal::lineOf(const foundation::RecordedEvent& event) const {
    std::string line = foundation::RecordedEventJson::line(event, bootMilliseconds_);
    // Only the details are given up; kind, name, times and process stay, so the event keeps its
    // place in the sequence.
    if (line.size() > maximumLineBytes) {
        foundation::RecordedEvent shortened = event;
        shortened.details = foundation::Dictionary{
            {"elided", std::to_string(line.size()) + " bytes of details, too large to keep"}};
        line = foundation::RecordedEventJson::line(shortened, bootMilliseconds_);
    }
    // Done last, on the finished line, so the token is replaced in whichever field it appears.
    replaceAll(line, token_, "[token]");
    return line;
}

// The sequence is left for add or clear to set. The event carries this process's own pid under the
// name launchd.
foundation::RecordedEvent Journal::launcherEvent(std::string kind, std::string name,
                                                 foundation::Dictionary details) {
    foundation::RecordedEvent event;
    event.kind = std::move(kind);
    event.name = std::move(name);
    event.details = std::move(details);
    event.wallMilliseconds = foundation::Recorder::wallClockMilliseconds();
    event.monotonicMilliseconds = foundation::Recorder::monotonicClockMilliseconds();
    event.process = "launchd";
    event.pid = static_cast<int>(::getpid());
    return event;
}

// The order matters: keepVersions names its files by the sequence, and it must swap the raw bytes
// for their sizes before lineOf writes the details out.
std::string Journal::add(foundation::RecordedEvent event) {
    event.sequence = nextSequence_++;
    keepVersions(event);
    std::string line = lineOf(event);
    append({event.sequence, line});
    return line;
}

// Numbering continues across a clear, so a sequence is not used twice. The cleared event skips
// append, because the rewrite puts it in the file as the only line.
std::string Journal::clear() {
    entries_.clear();
    std::error_code ignored;
    for (const auto& [sequence, bytes] : versions_) {
        fs::remove(versionPath(sequence, false), ignored);
        fs::remove(versionPath(sequence, true), ignored);
    }
    versions_.clear();
    versionBytes_ = 0;
    foundation::RecordedEvent cleared = launcherEvent(foundation::Recorder::kindCleared, "journal");
    cleared.sequence = nextSequence_++;
    std::string line = lineOf(cleared);
    entries_.push_back({cleared.sequence, line});
    rewriteOrWarn();
    return line;
}

void Journal::append(Entry entry) {
    if (file_ >= 0) {
        std::string text = entry.line + "\n";
        // A failed append loses the line from the file only; the next rewrite has it.
        [[maybe_unused]] auto written = ::write(file_, text.data(), text.size());
        ++linesInFile_;
    }
    entries_.push_back(std::move(entry));
    if (entries_.size() > capacity) {
        // The versions go first, while the front entry still tells their sequence.
        forgetVersions(entries_.front().sequence);
        entries_.pop_front();
    }
    // The file may grow to twice the capacity before it is cut back, so a full journal is
    // rewritten about once per capacity of events, not at each one. If the write fails, the count
    // stays high and the next append tries again.
    if (linesInFile_ > 2 * capacity)
        rewriteOrWarn();
}

// The bytes a write replaced and wrote go to files of their own; the event keeps their sizes.
void Journal::keepVersions(foundation::RecordedEvent& event) {
    if (event.kind != foundation::Recorder::kindFileWritten)
        return;
    for (bool after : {false, true}) {
        const char* key = after ? "after" : "before";
        const foundation::Value* value = event.details.find(key);
        const foundation::Data* data = value ? value->asData() : nullptr;
        // Without bytes, or when they cannot be written, the key goes, so the line does not give a
        // size for a file that was never made.
        if (data == nullptr) {
            event.details.remove(key);
            continue;
        }
        // This view borrows the event's own data. Once set replaces that value below, only the
        // view's size may be used.
        std::string_view bytes(reinterpret_cast<const char*>(data->bytes.data()), data->bytes.size());
        if (!foundation::FileSystem::writeAtomically(versionPath(event.sequence, after), bytes)) {
            event.details.remove(key);
            continue;
        }
        event.details.set(key, static_cast<std::int64_t>(bytes.size()));
        versions_[event.sequence] += bytes.size();
        versionBytes_ += bytes.size();
    }
    // This may remove the files just written, if this event alone exceeds the budget; its line
    // still gives their sizes, so a size does not prove that a file exists.
    keepWithinBudget();
}

void Journal::forgetVersions(std::uint64_t sequence) {
    auto kept = versions_.find(sequence);
    if (kept == versions_.end())
        return;
    std::error_code ignored;
    // Either file may be absent; removing a missing one is not an error. The total then drops by
    // what both had added.
    fs::remove(versionPath(sequence, false), ignored);
    fs::remove(versionPath(sequence, true), ignored);
    versionBytes_ -= kept->second;
    versions_.erase(kept);
}

// Only version files are given up here, a whole event's at a time; the entries and their lines
// stay.
void Journal::keepWithinBudget() {
    while (versionBytes_ > versionBudget && !versions_.empty())
        forgetVersions(versions_.begin()->first);
}

} // namespace launcher
