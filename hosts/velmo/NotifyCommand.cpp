/*
 * Sends one test notification over the device's bus and waits for the reply that belongs to it.
 * run() joins the bus, registers an Answer on its own stack as the observer, posts the request and
 * turns the main run loop until Answer::heard has stored an outcome or the patience runs out. The
 * request id ties the two messages together: it goes out with the post and must come back in the
 * reply. print() then puts the outcome on stdout as text.
 */
#include "hosts/velmo/NotifyCommand.h"

#include "hosts/springboard/ExtensionStandIn.h"
#include "hosts/velmo/DeviceBusSession.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <cstdio>
#include <random>

namespace launcher::notifycommand {

using foundation::Dictionary;
using foundation::Error;
using foundation::Result;

namespace {

// The preview that answers this command's request.
struct Answer {
    std::string request;
    std::optional<Dictionary> outcome;

    // Runs for every preview notification, including replies to other commands. One with a
    // different id, or without an outcome dictionary, changes nothing, so the wait in run() goes
    // on.
    static void heard(void* observer, const std::string&, const std::optional<std::string>&,
                      const Dictionary& userInfo) {
        auto* answer = static_cast<Answer*>(observer);
        auto outcome = userInfo.dictionary("outcome");
        if (userInfo.string("request") == answer->request && outcome)
            answer->outcome = *outcome;
    }
};

// Two random numbers, as in ctl-123-456, so that commands running at the same time are very
// unlikely to take each other's replies.
std::string requestId() {
    std::random_device random;
    return "ctl-" + std::to_string(random()) + "-" + std::to_string(random());
}

// A missing key reads as false.
bool flag(const Dictionary& outcome, const char* key) {
    const foundation::Value* value = outcome.find(key);
    return value && value->boolValue();
}

void print(const Dictionary& outcome) {
    // An outcome without an explanation prints no steps; a step that is not a string leaves an
    // empty line.
    for (const foundation::Value& step : outcome.array("explanation").value_or(foundation::Array()))
        std::printf("%s\n", step.asString() ? step.asString()->c_str() : "");
    auto shownAs = outcome.dictionary("shownAs").value_or(Dictionary());
    // The first flag that is set wins: an outcome both bannered and saved reads "shown as a
    // banner", and one with none of the three reads "blocked".
    std::string verdict = flag(outcome, "bannered")   ? "shown as a banner"
                          : flag(outcome, "saved")    ? "saved in the companion app"
                          : flag(outcome, "heldBack") ? "held back by Do Not Disturb"
                                                      : "blocked";
    std::printf("Result: %s", verdict.c_str());
    if (flag(outcome, "bannered"))
        std::printf(" (%s, %s): %s: %s — %s", flag(outcome, "sound") ? "with sound" : "without sound",
                    flag(outcome, "lightsScreen") ? "lights the screen" : "screen stays dark",
                    shownAs.string("app").value_or("").c_str(), shownAs.string("title").value_or("").c_str(),
                    shownAs.string("message").value_or("").c_str());
    std::printf("\n(a preview of what the stored rules mean, not the extension itself)\n");
}

} // namespace

Result<void> run(const TestNotification& notification, std::chrono::milliseconds patience) {
    if (notification.app.empty())
        return Error{Error::Kind::Invalid, "notify needs --app with the app's bundle identifier"};
    auto session = DeviceBusSession::join();
    if (!session)
        return session.error();
    Answer answer{requestId(), std::nullopt};
    auto& center = notify::DistributedNotificationCenter::defaultCenter();
    // Observing comes before posting, so that even a quick reply finds its observer.
    center.addObserver(&answer, &Answer::heard, ExtensionStandIn::previewNotification);
    center.postNotification(ExtensionStandIn::testNotification, std::nullopt,
                            Dictionary{{"request", answer.request},
                                       {"app", notification.app},
                                       {"title", notification.title},
                                       {"subtitle", notification.subtitle},
                                       {"message", notification.message},
                                       {"doNotDisturb", notification.doNotDisturb}},
                            true);
    // heard() fills the outcome while the loop runs, which makes the condition true; false means
    // the patience ran out first.
    bool answered =
        foundation::RunLoop::main().runUntil([&] { return answer.outcome.has_value(); }, patience);
    // Comes before either return below, because the center was given a pointer to this local.
    center.removeObserver(&answer);
    if (!answered)
        return Error{Error::Kind::Timeout, "SpringBoard's extension did not answer the test notification"};
    print(*answer.outcome);
    return {};
}

} // namespace launcher::notifycommand
