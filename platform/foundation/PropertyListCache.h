#pragma once

// The parsed property-list files, each shared by every reader until the file changes.
// Every read first compares the file's identity (FileIdentity) with the one it had when
// it was parsed, so a change that another writer made is seen at the next read, just as
// if each read parsed the file afresh.
//
// File times come from a clock that advances in ticks (a few milliseconds), so a file
// can change again within the tick of its last change and keep its identity. Until a
// read in a later tick has found the file's bytes unchanged, an entry keeps a hash of
// those bytes and every read compares it; after that, any change shows in the identity.
// A cache can make that read itself in the background once the tick is over, so that
// the next reader of a file just written need not.

#include "platform/foundation/FileIdentity.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/PropertyListFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class PropertyListCache {
public:
    // The clock that stamps files, in nanoseconds of real time, read at its coarse tick.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t coarseRealTime();

    explicit PropertyListCache(Clock clock = &coarseRealTime, std::size_t maxEntries = 16);
    static PropertyListCache& shared();
    // From now on the bytes of a file just written are confirmed on a background thread
    // once the tick of their change is over. Only for a cache that lives as long as the
    // process, in a process whose threads may take any signal.
    void confirmInBackground();
    bool worksInBackground();

    // The file's status and, when it holds a dictionary, the dictionary, shared with
    // every other reader: it is frozen and must never be changed.
    SharedPropertyListRead read(const std::filesystem::path& path);
    // The same as a tree of the caller's own: a deep copy of the frozen tree, which costs
    // what the caller goes on to use of it.
    PropertyListRead readOwn(const std::filesystem::path& path);
    // The file's status alone: after a read or a write of the file as it is now, without
    // parsing it again.
    PropertyListRead::Status status(const std::filesystem::path& path);

    // True when the file, as it is now, holds a tree identical to document's, so that
    // writing document would change nothing it says.
    bool holds(const std::filesystem::path& path, const Dictionary& document);

    // True when the cache keeps a tree of the file that the file's identity shows to be
    // out of date: another writer changed the file since.
    bool holdsOutdatedTreeOf(const std::filesystem::path& path);

    // Noted before a write, for wrote().
    std::int64_t now() const { return clock_(); }
    static std::size_t hashOf(std::string_view bytes);
    // The same as of the pieces joined.
    static std::size_t hashOf(const std::vector<std::string_view>& pieces);
    // After bytes (of this hash) were written to path (the write began at startedAt): the
    // file holds a dictionary, and the tree, when given, is the one they hold. The cache
    // freezes it: nobody may change any container in it from now on.
    void wrote(const std::filesystem::path& path, std::int64_t startedAt, std::size_t bytesHash,
               std::optional<Dictionary> tree);
    void forget(const std::filesystem::path& path);

private:
    struct Entry {
        std::filesystem::path path;
        FileIdentity identity;
        PropertyListRead::Status status = PropertyListRead::Status::Missing;
        std::optional<Dictionary> tree;
        // A hash of the file's bytes while its last change may still be followed by another
        // one of the same identity; none once a read found them unchanged in a later tick.
        std::optional<std::size_t> unsettledHash;
        std::uint64_t lastUse = 0;
    };

    // The entry of path, if any; find() also counts it as used.
    Entry* peek(const std::filesystem::path& path) VELMO_REQUIRES(mutex_);
    Entry* find(const std::filesystem::path& path) VELMO_REQUIRES(mutex_);
    void drop(const std::filesystem::path& path) VELMO_REQUIRES(mutex_);
    // The entry that still describes the file, if any; a stale one is dropped. When the
    // bytes had to be read to tell, they are left in `bytesRead`.
    Entry* current(const std::filesystem::path& path, std::optional<std::string>& bytesRead)
        VELMO_REQUIRES(mutex_);
    SharedPropertyListRead readLocked(const std::filesystem::path& path) VELMO_REQUIRES(mutex_);
    // Reads and parses the file, and keeps what it found.
    SharedPropertyListRead parseAfresh(const std::filesystem::path& path) VELMO_REQUIRES(mutex_);
    // bytesHash: of the bytes the entry describes, for an entry whose file may still
    // change without a change of identity.
    void store(Entry entry, std::int64_t startedAt, std::size_t bytesHash) VELMO_REQUIRES(mutex_);
    static SharedPropertyListRead resultOf(const Entry& entry);
    // The hash of the file's bytes as they are now; `opened` is its identity as it was opened.
    static std::optional<std::size_t> hashOfFile(const std::filesystem::path& path, FileIdentity& opened);
    // Reads the file once the tick of its last change is over and, when it still holds
    // the bytes of that identity, marks its entry settled.
    void confirmLater(const std::filesystem::path& path, const FileIdentity& identity);
    void confirm(const std::filesystem::path& path, const FileIdentity& identity);

    Clock clock_;
    std::size_t maxEntries_;
    Mutex mutex_;
    bool confirmsInBackground_ VELMO_GUARDED_BY(mutex_) = false;
    std::vector<Entry> entries_ VELMO_GUARDED_BY(mutex_);
    std::uint64_t uses_ VELMO_GUARDED_BY(mutex_) = 0;
};

} // namespace foundation
