/*
 * Checks that a cache of parsed property lists saves repeated parsing without ever handing out a
 * tree that no longer matches its file. Most tests write a file, read it through the cache, change
 * it without telling the cache and read again, under several clocks and several ways of changing a
 * file. Others cover trees handed over by a writer, confirmation on the background queue,
 * prefetching from the run loop and the separation between callers' trees. Background work has to
 * be drained before a cache made inside a test goes away.
 */
#include "platform/foundation/PropertyListCache.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/PropertyListPrefetch.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/FileChanges.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

constexpr const char* devicePath = "/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";

// The result is dereferenced unchecked, so the dictionary must be one that XML can carry.
std::string xmlOf(const Dictionary& dictionary) {
    return *PropertyList::serializeXML(dictionary);
}

// Two documents whose files have the same length.
const Dictionary before{{"keyword", "aaaa"},
                        {"Enabled", Array{Dictionary{{"sectionID", "com.example.one"}}}}};
const Dictionary after{{"keyword", "bbbb"}, {"Enabled", Array{Dictionary{{"sectionID", "com.example.two"}}}}};

class PropertyListCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DeviceRoot::createLayout(folder_.path()).ok());
        DeviceRoot::setCurrent(folder_.path());
        // The equal length matters: if the sizes differed, a cache that compared nothing but sizes
        // would pass the tests below.
        ASSERT_EQ(xmlOf(before).size(), xmlOf(after).size());
    }
    void TearDown() override { DeviceRoot::setCurrent(previous_); }

    fs::path hostPath() const { return *DeviceRoot::resolve(devicePath); }
    void put(const Dictionary& dictionary) const {
        // The stream is a temporary, so the bytes are flushed and the file closed when the
        // statement ends, before any read that follows.
        std::ofstream(hostPath(), std::ios::binary) << xmlOf(dictionary);
    }

private:
    testsupport::TemporaryFolder folder_;
    fs::path previous_ = DeviceRoot::current();
};

// The clocks a cache may see: the real one; one stopped in the past, so that every file
// looks as if it had just changed and each read compares the bytes; and one far ahead,
// so that every file looks settled and only its identity is compared.
struct ClockCase {
    const char* what;
    PropertyListCache::Clock clock;
};

const ClockCase clocks[] = {
    {"real clock", &PropertyListCache::coarseRealTime},
    {"clock in the past", [] { return std::int64_t{0}; }},
    {"clock far ahead", [] { return std::numeric_limits<std::int64_t>::max(); }},
};

TEST_F(PropertyListCacheTest, EveryChangeBehindItsBackIsSeenAtTheNextRead) {
    for (const ClockCase& clock : clocks) {
        for (const testsupport::FileChange& change : testsupport::fileChanges()) {
            SCOPED_TRACE(std::string(clock.what) + ", " + change.what);
            // A new cache for each pair of clock and change, so nothing remembered from one pair
            // can help or spoil the next.
            PropertyListCache cache(clock.clock);
            put(before);
            // Fills the cache; without this read there would be no old tree that could wrongly
            // come back.
            ASSERT_EQ(cache.read(hostPath()).dictionary, before);
            change.apply(hostPath(), xmlOf(after));
            EXPECT_EQ(cache.read(hostPath()).dictionary, after);

            // Back to the first bytes, and to a file that is no property list at all.
            change.apply(hostPath(), xmlOf(before));
            EXPECT_EQ(cache.read(hostPath()).dictionary, before);
            // As many '~' as the document has bytes, so the size again gives no hint of the
            // change.
            change.apply(hostPath(), std::string(xmlOf(before).size(), '~'));
            EXPECT_EQ(cache.read(hostPath()).status, PropertyListRead::Status::Unreadable);
        }
    }
}

// A text written in pieces is checked later against the file's bytes read whole.
TEST(PropertyListCacheHash, PiecesHashAsTheirJoinedBytes) {
    std::string bytes;
    // The multiplied index gives the lines differing numbers, so the text is not one repeated line
    // that would hide pieces taken from the wrong place. The loop stops at 1000 bytes or slightly
    // more.
    for (int index = 0; bytes.size() < 1000; ++index)
        bytes += "<string>" + std::to_string(index * 7919) + "</string>\n";
    const std::size_t whole = PropertyListCache::hashOf(bytes);
    // Offsets at which the text is cut. None gives one piece, 0 an empty first piece, the repeated
    // 64 an empty piece in the middle and the full size an empty last one. 31, 32 and 33 fall just
    // before, on and just after a multiple of 32.
    const std::vector<std::vector<std::size_t>> cuts = {
        {}, {0}, {1}, {31}, {32}, {33}, {5, 6, 7}, {30, 35, 64, 64, 97}, {bytes.size() - 1}, {bytes.size()}};
    for (const std::vector<std::size_t>& at : cuts) {
        std::vector<std::string_view> pieces;
        std::size_t start = 0;
        for (std::size_t cut : at) {
            // The cuts must ascend, since the length is an unsigned difference. {5, 6, 7} gives
            // bytes 0 to 4, byte 5, byte 6, and then the rest from 7.
            pieces.push_back(std::string_view(bytes).substr(start, cut - start));
            start = cut;
        }
        pieces.push_back(std::string_view(bytes).substr(start));
        EXPECT_EQ(PropertyListCache::hashOf(pieces), whole) << pieces.size() << " pieces";
    }
    std::string changed = bytes;
    // Flips a single bit; offset 500 exists because the text has at least 1000 bytes.
    changed[500] ^= 1;
    EXPECT_NE(PropertyListCache::hashOf(changed), whole);
    // An added zero byte would go unnoticed by a hash that merely pads its last block with zeros.
    EXPECT_NE(PropertyListCache::hashOf(bytes + '\0'), whole) << "the length counts";
}

TEST_F(PropertyListCacheTest, AnUnchangedFileIsParsedOnceForEveryReader) {
    for (const ClockCase& clock : clocks) {
        SCOPED_TRACE(clock.what);
        PropertyListCache cache(clock.clock);
        put(before);
        SharedPropertyListRead first = cache.read(hostPath());
        SharedPropertyListRead second = cache.read(hostPath());
        // Equality would also hold after a second parse; being the same object shows that the tree
        // was reused.
        EXPECT_TRUE(first.dictionary.isSameObject(second.dictionary));

        fs::remove(hostPath());
        EXPECT_EQ(cache.read(hostPath()).status, PropertyListRead::Status::Missing);
        put(before);
        // The bytes equal those of the first file, so just the identity of the tree can tell a new
        // parse from the old one.
        EXPECT_FALSE(cache.read(hostPath()).dictionary.isSameObject(first.dictionary))
            << "a new file, a new parse";
    }
}

TEST_F(PropertyListCacheTest, AWrittenTreeIsTheFilesUntilAnotherWriterChangesIt) {
    for (const ClockCase& clock : clocks) {
        SCOPED_TRACE(clock.what);
        PropertyListCache cache(clock.clock);
        // The order is part of the contract shown here: take the cache's time, write the file,
        // then report that time with the hash of the written bytes. A time taken after the write
        // would not cover a change made in between.
        std::int64_t startedAt = cache.now();
        put(before);
        // A tree of the test's own, so the identity check below can be met by nothing but the tree
        // handed over.
        Dictionary written = before.deepCopy();
        cache.wrote(hostPath(), startedAt, PropertyListCache::hashOf(xmlOf(before)), written);
        EXPECT_TRUE(cache.read(hostPath()).dictionary.isSameObject(written));

        // A write whose tree stays with its writer: the next read parses what was written.
        startedAt = cache.now();
        put(after);
        cache.wrote(hostPath(), startedAt, PropertyListCache::hashOf(xmlOf(after)), std::nullopt);
        EXPECT_EQ(cache.read(hostPath()).dictionary, after);

        testsupport::filechanges::writeInPlace(hostPath(), xmlOf(before));
        EXPECT_EQ(cache.read(hostPath()).dictionary, before);
    }
}

TEST_F(PropertyListCacheTest, ConfirmingAWriteInTheBackgroundHidesNoChange) {
    for (const ClockCase& clock : clocks) {
        for (const testsupport::FileChange& change : testsupport::fileChanges()) {
            SCOPED_TRACE(std::string(clock.what) + ", " + change.what);
            PropertyListCache cache(clock.clock);
            // Switched on before the first write, so the writes reported below can be confirmed on
            // the global queue.
            cache.confirmInBackground();
            auto write = [&](const Dictionary& document) {
                std::int64_t startedAt = cache.now();
                put(document);
                cache.wrote(hostPath(), startedAt, PropertyListCache::hashOf(xmlOf(document)),
                            document.deepCopy());
            };
            // Changed while the confirmation may still be waiting or reading, and after it.
            write(before);
            // No drain comes between the write and this change, so the confirmation may run
            // before, during or after it. Whichever happens, it must not vouch for the old tree
            // against the new bytes.
            change.apply(hostPath(), xmlOf(after));
            DispatchQueue::global().drain();
            EXPECT_EQ(cache.read(hostPath()).dictionary, after);

            write(before);
            // This time the confirmation has finished before the file changes, so a tree already
            // confirmed must still be dropped.
            DispatchQueue::global().drain();
            change.apply(hostPath(), xmlOf(after));
            EXPECT_EQ(cache.read(hostPath()).dictionary, after);
            // The read may have asked for a confirmation too; the cache must outlive it.
            DispatchQueue::global().drain();
        }
    }
}

TEST_F(PropertyListCacheTest, AFileAnotherWriterChangedIsParsedBeforeAnyoneReadsIt) {
    // Given the folder, not the file. It has to stay alive through the loop, which relies on it to
    // notice the changes.
    PropertyListPrefetch prefetch(hostPath().parent_path());
    PropertyListCache& cache = PropertyListCache::shared();
    ASSERT_TRUE(PropertyListFile::write(devicePath, before).ok());
    // Lets the events and background work caused by the test's own write settle first, so they
    // cannot be mistaken for a reaction to the changes in the loop.
    RunLoop::main().runUntilIdle();
    DispatchQueue::global().drain();
    ASSERT_FALSE(cache.holdsOutdatedTreeOf(hostPath()));

    const Dictionary* next = &after;
    for (const testsupport::FileChange& change : testsupport::fileChanges()) {
        SCOPED_TRACE(change.what);
        change.apply(hostPath(), xmlOf(*next));
        // The run loop delivers the notice of a change and the queue does the work that follows,
        // so the condition drains the queue each time before asking. It gives up after five
        // seconds.
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                DispatchQueue::global().drain();
                return !cache.holdsOutdatedTreeOf(hostPath());
            },
            std::chrono::seconds(5)));
        EXPECT_EQ(cache.read(hostPath()).dictionary, *next);
        // Alternates between the two documents, so each change really differs from what the file
        // holds: the first puts "bbbb", the second "aaaa", and so on.
        next = next == &after ? &before : &after;
    }
}

TEST_F(PropertyListCacheTest, EachCallerOfAPlainReadGetsATreeOfItsOwn) {
    ASSERT_TRUE(PropertyListFile::write(devicePath, before).ok());
    PropertyListRead mine = PropertyListFile::read(devicePath);
    PropertyListRead theirs = PropertyListFile::read(devicePath);
    ASSERT_TRUE(mine.hasDictionary());
    EXPECT_FALSE(mine.dictionary.isSameObject(theirs.dictionary));
    // The nested array is compared as well, because a shallow copy would have its own outer
    // dictionary yet share this one.
    EXPECT_FALSE(mine.dictionary.array("Enabled")->isSameObject(*theirs.dictionary.array("Enabled")));

    // One change deep in the tree and one at its top. Neither may reach the other caller's tree or
    // what later reads return.
    mine.dictionary.array("Enabled")->append("changed in memory");
    mine.dictionary.set("keyword", "changed");
    EXPECT_EQ(theirs.dictionary, before);
    EXPECT_EQ(PropertyListFile::read(devicePath).dictionary, before);
    EXPECT_EQ(PropertyListFile::readShared(devicePath).dictionary, before);
}

TEST_F(PropertyListCacheTest, ASetValueKeepsTheOtherKeysAndNoneOfTheCallersContainers) {
    ASSERT_TRUE(PropertyListFile::write(devicePath, before).ok());
    Array list{"one"};
    ASSERT_TRUE(PropertyListFile::setValue(devicePath, "list", list).ok());
    // Changed after the set, so a container kept by reference would show "two" in the next read.
    list.append("two");

    Dictionary expected = before.deepCopy();
    expected.set("list", Array{"one"});
    EXPECT_EQ(PropertyListFile::readShared(devicePath).dictionary, expected);
    // Compares with the file itself, read by host path, and sends the expected tree through XML
    // first so that both sides have been parsed.
    EXPECT_EQ(PropertyList::parse(xmlOf(expected))->asDictionary(),
              PropertyListFile::readHost(hostPath()).dictionary);

    // Another writer's change comes before the next set.
    put(after);
    ASSERT_TRUE(PropertyListFile::setValue(devicePath, "flag", true).ok());
    // The expected tree starts from the other writer's document, with "bbbb" and without "list".
    // Adding the flag to a remembered tree would bring the old keys back.
    expected = after.deepCopy();
    expected.set("flag", true);
    EXPECT_EQ(PropertyListFile::read(devicePath).dictionary, expected);
}

} // namespace
