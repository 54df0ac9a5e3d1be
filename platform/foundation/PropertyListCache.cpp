#include "platform/foundation/PropertyListCache.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string_view>
#include <thread>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// True when a change after `at` cannot leave the file with this identity: its last change
// lies in an earlier tick. A file system that keeps whole seconds (or two, as FAT does)
// shows no nanoseconds; there the change must lie two seconds back.
bool settled(const FileIdentity& identity, std::int64_t at) {
    bool wholeSeconds = identity.modifiedNanoseconds % nanosecondsPerSecond == 0 &&
                        identity.changedNanoseconds % nanosecondsPerSecond == 0;
    return identity.lastChangeNanoseconds() + (wholeSeconds ? 2 * nanosecondsPerSecond : 0) < at;
}

// Frozen, as every tree the cache keeps.
std::optional<Dictionary> dictionaryIn(std::string_view bytes) {
    std::optional<Value> root = PropertyList::parseFrozen(bytes);
    return root ? root->asDictionary() : std::nullopt;
}

// Four independent lanes of eight bytes, then the rest, then the length: fed in pieces, it
// gives what it gives for the pieces joined.
class ContentHash {
public:
    void add(std::string_view bytes) {
        length_ += bytes.size();
        if (pendingSize_ != 0) {
            std::size_t taken = std::min(bytes.size(), blockSize - pendingSize_);
            std::memcpy(pending_ + pendingSize_, bytes.data(), taken);
            pendingSize_ += taken;
            bytes.remove_prefix(taken);
            if (pendingSize_ < blockSize)
                return;
            addBlock(pending_);
            pendingSize_ = 0;
        }
        for (; bytes.size() >= blockSize; bytes.remove_prefix(blockSize))
            addBlock(bytes.data());
        std::memcpy(pending_, bytes.data(), bytes.size());
        pendingSize_ = bytes.size();
    }

    std::size_t finish() const {
        std::uint64_t tail = lanes_[0];
        for (std::size_t index = 0; index < pendingSize_; ++index)
            tail = mix(tail, static_cast<unsigned char>(pending_[index]));
        std::uint64_t hash = mix(0, length_);
        for (std::uint64_t lane : {tail, lanes_[1], lanes_[2], lanes_[3]})
            hash = mix(hash, lane);
        return static_cast<std::size_t>(hash);
    }

private:
    static constexpr std::size_t blockSize = 32;

    static std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
        lane = (lane ^ word) * 0x9E3779B97F4A7C15ULL;
        return lane ^ (lane >> 29);
    }

    void addBlock(const char* block) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, block + lane * 8, sizeof word);
            lanes_[lane] = mix(lanes_[lane], word);
        }
    }

    std::uint64_t lanes_[4] = {0, 1, 2, 3};
    std::uint64_t length_ = 0;
    char pending_[blockSize];
    std::size_t pendingSize_ = 0;
};

} // namespace

// A change that keeps the identity is told by the bytes; a hash of them is enough to tell
// that they changed, and costs no copy of a large file. Every write of a large file hashes
// it, so it runs at memory speed.
std::size_t PropertyListCache::hashOf(std::string_view bytes) {
    ContentHash hash;
    hash.add(bytes);
    return hash.finish();
}

std::size_t PropertyListCache::hashOf(const std::vector<std::string_view>& pieces) {
    ContentHash hash;
    for (std::string_view piece : pieces)
        hash.add(piece);
    return hash.finish();
}

// Read in pieces, so that a check of a large file needs no copy of it.
std::optional<std::size_t> PropertyListCache::hashOfFile(const fs::path& path, FileIdentity& opened) {
    ContentHash hash;
    if (!FileSystem::readInPieces(
            path, PropertyList::maxBytes, [&](std::string_view piece) { hash.add(piece); }, &opened))
        return std::nullopt;
    return hash.finish();
}

std::int64_t PropertyListCache::coarseRealTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

PropertyListCache::PropertyListCache(Clock clock, std::size_t maxEntries)
    : clock_(std::move(clock)), maxEntries_(std::max<std::size_t>(maxEntries, 1)) {}

PropertyListCache& PropertyListCache::shared() {
    static PropertyListCache cache;
    return cache;
}

void PropertyListCache::confirmInBackground() {
    MutexLocker lock(mutex_);
    confirmsInBackground_ = true;
}

bool PropertyListCache::worksInBackground() {
    MutexLocker lock(mutex_);
    return confirmsInBackground_;
}

SharedPropertyListRead PropertyListCache::read(const fs::path& path) {
    MutexLocker lock(mutex_);
    return readLocked(path);
}

PropertyListRead PropertyListCache::readOwn(const fs::path& path) {
    MutexLocker lock(mutex_);
    SharedPropertyListRead shared = readLocked(path);
    // The tree is frozen, so its copy is made as the caller goes on to use it.
    return {shared.status, shared.hasDictionary() ? shared.dictionary.deepCopy() : Dictionary()};
}

PropertyListRead::Status PropertyListCache::status(const fs::path& path) {
    MutexLocker lock(mutex_);
    std::optional<std::string> bytesRead;
    Entry* entry = current(path, bytesRead);
    return entry ? entry->status : parseAfresh(path).status;
}

bool PropertyListCache::holds(const fs::path& path, const Dictionary& document) {
    MutexLocker lock(mutex_);
    // The trees first: a document that differs, as most saved ones do, needs no look at the
    // file (whose check may read all of it).
    Entry* entry = peek(path);
    if (!entry || !entry->tree || !entry->tree->isIdenticalTo(document))
        return false;
    std::optional<std::string> bytesRead;
    return current(path, bytesRead) != nullptr;
}

bool PropertyListCache::holdsOutdatedTreeOf(const fs::path& path) {
    std::optional<FileIdentity> identity = FileIdentity::ofPath(path);
    MutexLocker lock(mutex_);
    Entry* entry = peek(path);
    return identity && entry && entry->tree && entry->identity != *identity;
}

void PropertyListCache::wrote(const fs::path& path, std::int64_t startedAt, std::size_t bytesHash,
                              std::optional<Dictionary> tree) {
    MutexLocker lock(mutex_);
    // NOTE: Taken after the file was moved into place, so another writer may have replaced
    // it in between; its change then falls after startedAt, the hash is kept, and the
    // next read finds that the bytes differ.
    std::optional<FileIdentity> identity = FileIdentity::ofPath(path);
    if (!identity) {
        drop(path);
        return;
    }
    if (tree)
        tree->freeze();
    store({path, *identity, PropertyListRead::Status::Dictionary, std::move(tree), std::nullopt, 0},
          startedAt, bytesHash);
}

void PropertyListCache::forget(const fs::path& path) {
    MutexLocker lock(mutex_);
    drop(path);
}

void PropertyListCache::drop(const fs::path& path) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.path == path; });
}

PropertyListCache::Entry* PropertyListCache::peek(const fs::path& path) {
    auto found = std::ranges::find(entries_, path, &Entry::path);
    return found == entries_.end() ? nullptr : &*found;
}

PropertyListCache::Entry* PropertyListCache::find(const fs::path& path) {
    Entry* found = peek(path);
    if (found)
        found->lastUse = ++uses_;
    return found;
}

PropertyListCache::Entry* PropertyListCache::current(const fs::path& path,
                                                     std::optional<std::string>& bytesRead) {
    // Taken before the file is inspected, so that no change after this moment goes unseen.
    const std::int64_t checkedAt = clock_();
    std::optional<FileIdentity> identity = FileIdentity::ofPath(path);
    Entry* entry = identity ? find(path) : nullptr;
    if (!entry)
        return nullptr;
    bool same = entry->identity == *identity;
    // While a change of the same identity is possible, the bytes must be the same too. They
    // are kept only for an entry that still lacks its tree.
    if (same && entry->unsettledHash) {
        FileIdentity opened;
        if (entry->status == PropertyListRead::Status::Dictionary && !entry->tree) {
            Result<std::string> bytes = FileSystem::read(path, PropertyList::maxBytes, &opened);
            same = bytes && opened == *identity && hashOf(*bytes) == *entry->unsettledHash;
            if (same)
                bytesRead = std::move(*bytes);
        } else {
            std::optional<std::size_t> hash = hashOfFile(path, opened);
            same = hash && opened == *identity && *hash == *entry->unsettledHash;
        }
    }
    if (!same) {
        drop(path);
        return nullptr;
    }
    if (entry->unsettledHash && settled(entry->identity, checkedAt))
        entry->unsettledHash.reset();
    return entry;
}

SharedPropertyListRead PropertyListCache::readLocked(const fs::path& path) {
    std::optional<std::string> bytesRead;
    Entry* entry = current(path, bytesRead);
    if (!entry)
        return parseAfresh(path);
    if (entry->status == PropertyListRead::Status::Dictionary && !entry->tree) {
        // Written by a writer that kept no tree: parsed from the bytes read just now, if any.
        entry->tree = bytesRead ? dictionaryIn(*bytesRead) : std::nullopt;
        if (!entry->tree)
            return parseAfresh(path);
    }
    return resultOf(*entry);
}

SharedPropertyListRead PropertyListCache::parseAfresh(const fs::path& path) {
    const std::int64_t startedAt = clock_();
    FileIdentity identity;
    // Over the size cap reads as unreadable, as does anything else that is not a file.
    Result<std::string> bytes = FileSystem::read(path, PropertyList::maxBytes, &identity);
    if (!bytes) {
        drop(path);
        return {bytes.error().kind == Error::Kind::Missing ? PropertyListRead::Status::Missing
                                                           : PropertyListRead::Status::Unreadable,
                Dictionary()};
    }
    std::optional<Dictionary> tree = dictionaryIn(*bytes);
    auto status = tree ? PropertyListRead::Status::Dictionary : PropertyListRead::Status::Unreadable;
    SharedPropertyListRead read{status, tree.value_or(Dictionary())};
    // Hashed only when the check needs it.
    store({path, identity, status, std::move(tree), std::nullopt, 0}, startedAt,
          settled(identity, startedAt) ? 0 : hashOf(*bytes));
    return read;
}

void PropertyListCache::store(Entry entry, std::int64_t startedAt, std::size_t bytesHash) {
    if (!settled(entry.identity, startedAt)) {
        entry.unsettledHash = bytesHash;
        if (confirmsInBackground_)
            confirmLater(entry.path, entry.identity);
    }
    entry.lastUse = ++uses_;
    if (Entry* existing = find(entry.path)) {
        *existing = std::move(entry);
        return;
    }
    if (entries_.size() >= maxEntries_)
        entries_.erase(std::ranges::min_element(entries_, {}, &Entry::lastUse));
    entries_.push_back(std::move(entry));
}

SharedPropertyListRead PropertyListCache::resultOf(const Entry& entry) {
    return {entry.status, entry.tree.value_or(Dictionary())};
}

void PropertyListCache::confirmLater(const fs::path& path, const FileIdentity& identity) {
    DispatchQueue::global().async([this, path, identity] { confirm(path, identity); });
}

void PropertyListCache::confirm(const fs::path& path, const FileIdentity& identity) {
    // A file system of whole seconds is left to the next reader.
    constexpr auto longestWait = std::chrono::milliseconds(50);
    const auto givenUpAt = std::chrono::steady_clock::now() + longestWait;
    while (!settled(identity, clock_())) {
        if (std::chrono::steady_clock::now() > givenUpAt)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FileIdentity opened;
    std::optional<std::size_t> hash = hashOfFile(path, opened);
    if (!hash || opened != identity)
        return;
    MutexLocker lock(mutex_);
    Entry* entry = peek(path);
    if (entry && entry->identity == identity && entry->unsettledHash == *hash)
        entry->unsettledHash.reset();
}

} // namespace foundation
