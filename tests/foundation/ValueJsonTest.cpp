// Property-list values and recorded events as the JSON the inspector, the journal and
// `velmo monitor` show.

#include "platform/foundation/ValueJson.h"

#include "platform/foundation/RecordedEventJson.h"

#include <gtest/gtest.h>

using foundation::Dictionary;
using foundation::ValueJson;
using nlohmann::json;

namespace {

// Compares the JSON built from hand-made values and events with literal expected output. ValueJson
// is checked as compact text and as a tree, RecordedEventJson as one line that must parse back.
TEST(ValueJson, EveryPropertyListTypeBecomesCompactJson) {
    Dictionary userInfo{
        {"key", "customBackgroundColor"},
        {"value", foundation::Array{1, 2.5, true}},
        {"when", foundation::Date{0}},
        {"bytes", foundation::Data{{'h', 'i'}}},
        {"nested", Dictionary{{"domain", "lan.kavor.velmo.prefs"}}},
    };
    // Keys come out sorted, not in the order listed above. The bytes of "hi" become base64 "aGk=",
    // and date 0 becomes the start of 1970 in UTC.
    EXPECT_EQ(ValueJson::compact(userInfo),
              R"({"bytes":"aGk=","key":"customBackgroundColor","nested":{"domain":"lan.kavor.velmo.prefs"},)"
              R"("value":[1,2.5,true],"when":"1970-01-01T00:00:00Z"})");
    // Neither 0xFF nor 0xFE can occur in UTF-8, so each turns into U+FFFD (EF BF BD) and the
    // output stays valid JSON.
    EXPECT_EQ(ValueJson::compact(Dictionary{{"name", std::string("\xff\xfe")}}),
              "{\"name\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

TEST(ValueJson, NestingBeyondAnyRealUserInfoIsElided) {
    foundation::Value deep = foundation::Array{"bottom"};
    // One array plus 40 wrappers makes 41 levels around "bottom".
    for (int level = 0; level < 40; ++level)
        deep = foundation::Array{deep};
    json out = ValueJson::json(deep);
    int depth = 0;
    // Walks down the first elements to whatever is not an array. Without eliding, the walk would
    // count 41 and end on "bottom".
    while (out.is_array()) {
        out = out[0];
        ++depth;
    }
    EXPECT_EQ(out, "…");
    EXPECT_LT(depth, 40);
}

TEST(RecordedEventJson, ALineCarriesTheEventsTimesProcessAndDetails) {
    foundation::RecordedEvent event;
    event.sequence = 7;
    event.kind = foundation::Recorder::kindProcessSpawned;
    event.name = "/usr/bin/killall";
    event.details = Dictionary{{"arguments", foundation::Array{"killall", "-9", "backboardd"}}};
    event.wallMilliseconds = 1700000000123;
    event.monotonicMilliseconds = 50250;
    event.process = "velmo-settings";
    event.pid = 4242;

    // The second argument is the monotonic time that uptime counts from: 50250 - 50000 = 250.
    std::string line = foundation::RecordedEventJson::line(event, 50000);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Comparing parsed trees keeps the order of keys in the line out of the test.
    EXPECT_EQ(json::parse(line), (json{{"sequence", 7},
                                       {"kind", "process-spawned"},
                                       {"name", "/usr/bin/killall"},
                                       {"process", "velmo-settings"},
                                       {"pid", 4242},
                                       {"time", 1700000000123},
                                       {"uptime", 250},
                                       {"details", {{"arguments", {"killall", "-9", "backboardd"}}}}}));
}

} // namespace
