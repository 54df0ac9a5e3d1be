/*
 * Builds the whole dictionary from indexes without randomness, so the same rule count gives the
 * same content in each run. generate() asks rule() for each index, which asks keyword() for each
 * of its items; the word tables are walked by remainder and differ in length, which varies the
 * combinations.
 */
#include "bench/support/MainPreferenceFile.h"

#include "bench/support/GeneratedDevice.h"

#include <string>

namespace bench {

namespace {

// Keywords of varied length, half of them in Han script.
std::string keyword(std::size_t rule, std::size_t item) {
    static const char* const latin[] = {"promotion", "verification code", "delivery", "weekly newsletter",
                                        "sale"};
    static const char* const han[] = {"优惠活动", "验证码", "快递到了", "每周新闻简报", "限时特价"};
    // The remainder by 5 picks the word and the parity picks the script, so ten consecutive sums
    // reach all ten words. Rule 3, item 4 has the sum 7: word 2, Han script.
    std::size_t pick = (rule + item) % 5;
    std::string text = (rule + item) % 2 == 0 ? latin[pick] : han[pick];
    // The number is unique within the file, so no two keywords are equal: rule 3, item 4 gets 3 *
    // 5 + 4 = 19.
    return text + " " + std::to_string(rule * MainPreferenceFile::itemsPerRule + item);
}

// Every value a screen offers, stored as the screens store it: as its word.
template <std::size_t count> const char* pick(const char* const (&words)[count], std::size_t index) {
    return words[index % count];
}

// Modes and conditions have two words each and are picked by the same index, so "blacklist" comes
// with "or" and "whitelist" with "and".
constexpr const char* modes[] = {"blacklist", "whitelist"};
constexpr const char* conditions[] = {"or", "and"};
constexpr const char* actions[] = {"saveVelmoApp", "showDisplayNosound", "showOffdisplayNosound",
                                   "showOffdisplaySound", "block"};
constexpr const char* types[] = {"message", "title", "subtitle"};
constexpr const char* methods[] = {"contains", "regular"};

foundation::Dictionary rule(std::size_t index) {
    foundation::Array items;
    for (std::size_t item = 0; item < MainPreferenceFile::itemsPerRule; ++item) {
        items.append(foundation::Dictionary{
            {"type", pick(types, item)},
            {"method", pick(methods, index + item)},
            {"keyword", keyword(index, item)},
        });
    }
    // Identifiers wrap after the default app count: rule 2000 names app 0 again, so 10,000 rules
    // give each of the 2,000 apps five.
    return foundation::Dictionary{
        {"sectionID", GeneratedDevice::identifierOf(index % GeneratedDevice::defaultAppCount)},
        {"mode", pick(modes, index)},
        {"condition", pick(conditions, index)},
        {"action", pick(actions, index)},
        {"items", items},
    };
}

} // namespace

foundation::Dictionary MainPreferenceFile::generate(std::size_t rules) {
    foundation::Array enabled;
    for (std::size_t index = 0; index < rules; ++index)
        enabled.append(rule(index));
    return foundation::Dictionary{
        {"EnableTweak", true}, {"ShowBadge", false},    {"Sound", 2},
        {"Volume", 0.75},      {"Language", "zh-Hans"}, {"Disabled", foundation::Array{}},
        {"Enabled", enabled},
    };
}

} // namespace bench
