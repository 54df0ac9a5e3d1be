/*
 * Checks the bounded log of events and the encoding in which an event travels between processes.
 * Recording an event gives it a sequence number, times and the process, stores it in a ring that
 * drops the oldest, and tells the listeners; events() then lists what is left, oldest first. Large
 * details are held to a tighter bound than the events themselves, and give way to a note under
 * "elided". The relay tests pass the result of encode() straight to decode(), so they need no bus.
 */
#include "platform/foundation/Recorder.h"

#include "platform/notify/JournalRelay.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using foundation::Dictionary;
using foundation::Recorder;

namespace {

TEST(Recorder, KeepsOnlyTheNewestEventsOldestFirst) {
    Recorder recorder;
    // Five more than fit, so events 1 to 5 are dropped and "6" becomes the oldest.
    std::size_t total = Recorder::capacity + 5;
    for (std::size_t index = 1; index <= total; ++index)
        recorder.record(index % 2 ? Recorder::kindSound : Recorder::kindHaptic, std::to_string(index));

    auto events = recorder.events();
    ASSERT_EQ(events.size(), Recorder::capacity);
    EXPECT_EQ(events.front().name, "6");
    EXPECT_EQ(events.back().name, std::to_string(total));
    for (std::size_t index = 1; index < events.size(); ++index)
        ASSERT_EQ(events[index].sequence, events[index - 1].sequence + 1);
    // Even numbers are haptic. The half is exact because the capacity is even: 8 places would keep
    // 6 to 13, of which 6, 8, 10 and 12 are haptic, while 7 places would keep four haptic events
    // against an expected 3.
    EXPECT_EQ(recorder.eventsOfKind(Recorder::kindHaptic).size(), Recorder::capacity / 2);

    recorder.clear();
    EXPECT_TRUE(recorder.events().empty());
    recorder.record(Recorder::kindSound, "after clear");
    EXPECT_EQ(recorder.events().size(), 1u);
}

TEST(Recorder, KeepsACopyOfTheDetails) {
    Recorder recorder;
    Dictionary details{{"arguments", foundation::Array{"killall", "-9"}}};
    recorder.record(Recorder::kindProcessSpawned, "/usr/bin/killall", details);
    // The append changes a nested array and the set changes the top level, so a copy of the top
    // level alone would not be enough to pass.
    details.array("arguments")->append("backboardd");
    details.set("later", true);

    EXPECT_EQ(recorder.events()[0].details, (Dictionary{{"arguments", foundation::Array{"killall", "-9"}}}));
}

TEST(Recorder, KeepsLargeDetailsOnlyForTheNewestFewWhileListenersHearThemWhole) {
    Recorder recorder;
    // Details of exactly this many bytes already count as large.
    const std::string large(Recorder::largeDetailsBytes, 'x');
    const foundation::Data largeData{std::vector<std::uint8_t>(Recorder::largeDetailsBytes, 7)};
    std::size_t heardWhole = 0;
    recorder.addListener([&](const foundation::RecordedEvent& event) {
        // Small events carry only "volume" and add nothing here. A large one counts only if it
        // arrives with its original key, before any eliding.
        heardWhole += event.details.contains("userInfo") || event.details.contains("after");
    });
    const std::size_t largeCount = Recorder::largeEventsKept + 4;
    for (std::size_t index = 0; index < largeCount; ++index) {
        recorder.record(Recorder::kindSound, "small " + std::to_string(index), Dictionary{{"volume", 0.5}});
        // The large value alternates between text nested in a dictionary and an array, and bytes
        // at the top level. The size therefore has to be measured through the nesting, and the
        // bound is shared by events of different kinds.
        if (index % 2)
            recorder.record(Recorder::kindDistributedNotification, "large",
                            Dictionary{{"userInfo", Dictionary{{"list", foundation::Array{large}}}}});
        else
            recorder.record(Recorder::kindFileWritten, "large", Dictionary{{"after", largeData}});
    }
    EXPECT_EQ(heardWhole, largeCount);

    std::vector<foundation::RecordedEvent> events = recorder.events();
    // Holds only while the capacity is at least twice largeCount, so that nothing has been dropped
    // yet.
    ASSERT_EQ(events.size(), 2 * largeCount);
    std::size_t kept = 0;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const foundation::RecordedEvent& event = events[index];
        SCOPED_TRACE(index);
        if (event.name != "large") {
            EXPECT_EQ(event.details, (Dictionary{{"volume", 0.5}})) << "small details always stay";
            continue;
        }
        // Each round records a small and then a large event, so index / 2 is the round. Four
        // rounds too many were recorded: the large events at 1, 3, 5 and 7 are elided, and those
        // from 9 on are whole.
        bool newest = index / 2 >= largeCount - Recorder::largeEventsKept;
        EXPECT_EQ(event.details.contains("elided"), !newest);
        kept += !event.details.contains("elided");
    }
    EXPECT_EQ(kept, Recorder::largeEventsKept);

    // Once the ring has dropped the oldest events, the bound still holds.
    for (std::size_t index = 0; index < Recorder::capacity; ++index)
        recorder.record(Recorder::kindSound, "filler");
    // The fillers have pushed out every earlier large event, so this one must be kept whole and
    // not be charged for those that are gone.
    recorder.record(Recorder::kindMessage, "large", Dictionary{{"userInfo", large}});
    EXPECT_EQ(recorder.events().back().details.string("userInfo"), large);
}

TEST(Recorder, ListenersRunOutsideTheLockUntilRemoved) {
    Recorder recorder;
    std::vector<std::string> heard;
    // The count read in the listener is 1, which shows that the event is stored before listeners
    // hear of it.
    int listener = recorder.addListener([&](const foundation::RecordedEvent& event) {
        // Reading the recorder from a listener must not deadlock.
        heard.push_back(event.name + " of " + std::to_string(recorder.events().size()));
    });
    recorder.record(Recorder::kindURLOpened, "https://example.invalid/");
    recorder.removeListener(listener);
    recorder.record(Recorder::kindURLOpened, "unheard");

    EXPECT_EQ(heard, (std::vector<std::string>{"https://example.invalid/ of 1"}));
}

TEST(Recorder, RecordsFromManyThreadsWithoutLosingOrRepeatingSequences) {
    Recorder recorder;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&recorder] {
            for (int index = 0; index < 500; ++index)
                recorder.record(Recorder::kindFileWritten, "file");
        });
    for (auto& thread : threads)
        thread.join();

    // A set swallows repeats, so 4 threads times 500 events give 2000 entries only if no number
    // was used twice. The capacity must be at least 2000 too, or the ring would drop some.
    std::set<std::uint64_t> sequences;
    for (const auto& event : recorder.events())
        sequences.insert(event.sequence);
    EXPECT_EQ(sequences.size(), 2000u);
}

TEST(Recorder, EventsCarryTheirTimesAndProcess) {
    Recorder recorder;
    recorder.setProcessName("velmo-settings");
    // The event may fall in the same millisecond as the readings around it, so the bounds include
    // equality.
    auto before = Recorder::wallClockMilliseconds();
    auto monotonicBefore = Recorder::monotonicClockMilliseconds();
    recorder.record(Recorder::kindSound, "1519");
    auto event = recorder.events().front();
    EXPECT_GE(event.wallMilliseconds, before);
    EXPECT_LE(event.wallMilliseconds, Recorder::wallClockMilliseconds());
    EXPECT_GE(event.monotonicMilliseconds, monotonicBefore);
    EXPECT_GE(event.monotonicMilliseconds, recorder.startMilliseconds());
    EXPECT_EQ(event.process, "velmo-settings");
    EXPECT_EQ(event.pid, static_cast<int>(::getpid()));
}

TEST(JournalRelay, AnEventCrossesTheBusWhole) {
    // Each field gets a value of its own, so that one lost or swapped on the way shows up. The
    // details mix raw bytes with a false, which must come back as a boolean and not as something
    // missing.
    foundation::RecordedEvent event;
    event.sequence = 12;
    event.kind = Recorder::kindFileWritten;
    event.name = "/var/mobile/Library/Preferences/x.plist";
    event.details = Dictionary{{"after", foundation::Data{{'<', '?'}}}, {"existed", false}};
    event.wallMilliseconds = 1700000000000;
    event.monotonicMilliseconds = 123;
    event.process = "velmo-springboard";
    event.pid = 77;
    auto decoded = notify::JournalRelay::decode(notify::JournalRelay::encode(event));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sequence, 12u);
    EXPECT_EQ(decoded->kind, event.kind);
    EXPECT_EQ(decoded->name, event.name);
    EXPECT_EQ(decoded->details, event.details);
    EXPECT_EQ(decoded->wallMilliseconds, event.wallMilliseconds);
    EXPECT_EQ(decoded->monotonicMilliseconds, 123);
    EXPECT_EQ(decoded->process, "velmo-springboard");
    EXPECT_EQ(decoded->pid, 77);
}

TEST(JournalRelay, DetailsTooLargeForTheJournalAreSentAsANote) {
    constexpr std::size_t limit = notify::JournalRelay::largestDetails;
    Dictionary manyApps;
    // No single entry is large, but keys and values add up to 51,780 characters, so the limit has
    // to apply to the details as a whole.
    for (int index = 0; index < 2000; ++index)
        manyApps.set("com.example.app" + std::to_string(index), "App " + std::to_string(index));
    struct Case {
        const char* what;
        Dictionary details;
        bool sentWhole;
    };
    // The bytes in the data case number exactly the limit, and base64 turns every 3 bytes into 4
    // characters, which takes them well past it.
    const Case cases[] = {
        {"small details", Dictionary{{"name", "x"}, {"count", 3}}, true},
        {"a text well under the limit", Dictionary{{"text", std::string(limit / 2, 'a')}}, true},
        {"a text over the limit", Dictionary{{"text", std::string(limit, 'a')}}, false},
        {"data over the limit in base64",
         Dictionary{{"after", foundation::Data{std::vector<std::uint8_t>(limit)}}}, false},
        {"an app list", Dictionary{{"userInfo", manyApps}}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        foundation::RecordedEvent event;
        event.details = test.details;
        auto decoded = notify::JournalRelay::decode(notify::JournalRelay::encode(event));
        ASSERT_TRUE(decoded);
        if (test.sentWhole) {
            EXPECT_EQ(decoded->details, test.details);
        } else {
            // The note replaces the details entirely: none of the original keys stay beside it.
            ASSERT_EQ(decoded->details.size(), 1u);
            EXPECT_NE(decoded->details.string("elided").value_or("").find("too large to keep"),
                      std::string::npos);
        }
    }
}

TEST(JournalRelay, AnythingMissingOrMistypedIsNoEvent) {
    const Dictionary whole = notify::JournalRelay::encode(foundation::RecordedEvent{});
    // Going through the encoded keys covers any field added later without a change here. Even a
    // default event must therefore encode each field that decode() requires.
    for (const std::string& key : whole.keys()) {
        Dictionary missing = whole.deepCopy();
        missing.remove(key);
        EXPECT_FALSE(notify::JournalRelay::decode(missing)) << key << " missing";
        Dictionary mistyped = whole.deepCopy();
        // No field is encoded as an array, so this is the wrong type for every key.
        mistyped.set(key, foundation::Array{});
        EXPECT_FALSE(notify::JournalRelay::decode(mistyped)) << key << " of another type";
    }
    // The type is right here but the value isn't: decode() has to check the range of the process
    // number as well.
    Dictionary negative = whole.deepCopy();
    negative.set("pid", std::int64_t(-1));
    EXPECT_FALSE(notify::JournalRelay::decode(negative));
}

} // namespace
