#pragma once

// `velmo ctl notify --app ID [--title T] [--subtitle S] [--message M] [--dnd]`: sends a
// test notification to the extension's stand-in on the running device and prints what
// the rules, as the files hold them now, do with it (docs/rules.md); a notification
// that would be shown is drawn as a banner on the phone. It is a preview of the stored
// meaning, not a notification of the real extension.

#include "hosts/springboard/RuleEvaluator.h"
#include "platform/foundation/Result.h"

#include <chrono>

namespace launcher::notifycommand {

foundation::Result<void> run(const TestNotification& notification, std::chrono::milliseconds patience);

} // namespace launcher::notifycommand
