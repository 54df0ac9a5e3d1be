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
    std::size_t total = Recorder::capacity + 5;
    for (std::size_t index = 1; index <= total; ++index)
        recorder.record(index % 2 ? Recorder::kindSound : Recorder::kindHaptic, std::to_string(index));

    auto events = recorder.events();
    ASSERT_EQ(events.size(), Recorder::capacity);
    EXPECT_EQ(events.front().name, "6");
    EXPECT_EQ(events.back().name, std::to_string(total));
    for (std::size_t index = 1; index < events.size(); ++index)
        ASSERT_EQ(events[index].sequence, events[index - 1].sequence + 1);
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
    details.array("arguments")->append("backboardd");
    details.set("later", true);

    EXPECT_EQ(recorder.events()[0].details, (Dictionary{{"arguments", foundation::Array{"killall", "-9"}}}));
}

TEST(Recorder, ListenersRunOutsideTheLockUntilRemoved) {
    Recorder recorder;
    std::vector<std::string> heard;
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

    std::set<std::uint64_t> sequences;
    for (const auto& event : recorder.events())
        sequences.insert(event.sequence);
    EXPECT_EQ(sequences.size(), 2000u);
}

TEST(Recorder, EventsCarryTheirTimesAndProcess) {
    Recorder recorder;
    recorder.setProcessName("velmo-settings");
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
    for (int index = 0; index < 2000; ++index)
        manyApps.set("com.example.app" + std::to_string(index), "App " + std::to_string(index));
    struct Case {
        const char* what;
        Dictionary details;
        bool sentWhole;
    };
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
            ASSERT_EQ(decoded->details.size(), 1u);
            EXPECT_NE(decoded->details.string("elided").value_or("").find("too large to keep"),
                      std::string::npos);
        }
    }
}

TEST(JournalRelay, AnythingMissingOrMistypedIsNoEvent) {
    const Dictionary whole = notify::JournalRelay::encode(foundation::RecordedEvent{});
    for (const std::string& key : whole.keys()) {
        Dictionary missing = whole.deepCopy();
        missing.remove(key);
        EXPECT_FALSE(notify::JournalRelay::decode(missing)) << key << " missing";
        Dictionary mistyped = whole.deepCopy();
        mistyped.set(key, foundation::Array{});
        EXPECT_FALSE(notify::JournalRelay::decode(mistyped)) << key << " of another type";
    }
    Dictionary negative = whole.deepCopy();
    negative.set("pid", std::int64_t(-1));
    EXPECT_FALSE(notify::JournalRelay::decode(negative));
}

} // namespace
