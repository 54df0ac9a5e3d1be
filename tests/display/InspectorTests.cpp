// The inspector's feed: events of this process's Recorder or of another source, a clear
// that drops what came before it, the versions of a file write, and the token kept out.

#include "platform/display/Inspector.h"
#include "platform/display/ScreenFeed.h"
#include "platform/foundation/Recorder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using display::Inspector;
using display::ScreenFeed;
using foundation::Recorder;
using nlohmann::json;

namespace {

constexpr const char* token = "abcdefabcdefabcdefabcdef";

std::vector<json> published(const ScreenFeed& feed) {
    std::vector<json> events;
    for (const auto& event : feed.latest(0, 0).inspector)
        events.push_back(json::parse(*event.json));
    return events;
}

TEST(Inspector, ShowsTheRecordersEventsAndClearsThemOnTheDevice) {
    Recorder::shared().clear();
    Recorder::shared().record(Recorder::kindSound, "1519");
    ScreenFeed feed;
    Inspector inspector(feed, token);
    Recorder::shared().record(Recorder::kindHaptic, "impact");
    ASSERT_EQ(published(feed).size(), 2u);
    EXPECT_EQ(published(feed)[1]["kind"], Recorder::kindHaptic);
    EXPECT_TRUE(published(feed)[1]["time"].is_number());

    inspector.clear();
    auto afterClear = published(feed);
    ASSERT_EQ(afterClear.size(), 1u);
    EXPECT_EQ(afterClear[0]["kind"], Recorder::kindCleared);
    ASSERT_EQ(Recorder::shared().events().size(), 1u) << "the recorder itself forgot";
}

TEST(Inspector, GivesTheVersionsOfAWriteTheRecorderKept) {
    Recorder::shared().clear();
    Recorder::shared().record(Recorder::kindFileWritten, "/var/mobile/x.plist",
                              {{"before", foundation::Data{{'o', 'l', 'd'}}}, {"existed", true}});
    ScreenFeed feed;
    Inspector inspector(feed, token);
    std::uint64_t sequence = published(feed).front()["sequence"];
    EXPECT_EQ(inspector.fileVersion(sequence, false), "old");
    EXPECT_EQ(inspector.fileVersion(sequence, true), std::nullopt) << "not kept";
    EXPECT_EQ(inspector.fileVersion(sequence + 1, false), std::nullopt) << "no such write";
}

// A source such as the device's journal, which hands over lines it did not make.
class FixedSource final : public display::InspectorSource {
public:
    void start(Publish publish) override {
        publish(5, R"({"sequence":5,"kind":"sound","name":"1"})", false);
        publish(9, R"({"sequence":9,"kind":"inspector-cleared","name":"journal"})", true);
        publish(10, std::string(R"({"sequence":10,"kind":"url-opened","name":"http://x/?t=)") + token + "\"}",
                false);
    }
    void clear() override { ++clears; }
    std::optional<std::string> fileVersion(std::uint64_t, bool) const override { return std::nullopt; }
    int clears = 0;
};

TEST(Inspector, TakesAnotherSourceAndBlotsOutTheToken) {
    ScreenFeed feed;
    auto source = std::make_shared<FixedSource>();
    Inspector inspector(feed, token, source);
    auto events = published(feed);
    ASSERT_EQ(events.size(), 2u) << "what came before the clear is gone";
    EXPECT_EQ(events[0]["kind"], "inspector-cleared");
    EXPECT_EQ(events[1]["name"], "http://x/?t=[token]");
    inspector.clear();
    EXPECT_EQ(source->clears, 1);
}

} // namespace
