#include "platform/foundation/Recorder.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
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

} // namespace
