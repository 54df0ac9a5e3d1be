#pragma once

// Performs one input on the main thread, through UIKit's entry points, as a person
// would act: tap a row or a button, flip a switch, move a slider, type, choose an alert
// action, press an option (whole, or its start and end as two inputs), go back, move or
// delete a row, search, scroll, and the chrome's appearance,
// size and language. The element is resolved against the description the input was
// made on; an element that has gone, is covered by an alert or a sheet, or refuses the
// input changes nothing and gives an error.

#include "platform/display/InputCommand.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <string>

class UIWindow;

namespace display {

class ScreenDescription;
struct ScreenTarget;

class ScreenInput {
public:
    struct Environment {
        UIWindow& window;
        // Changes the device's language; false when the host cannot.
        std::function<bool(const std::string& language)> changeLanguage;
    };

    // Errors: Invalid for a malformed value or an unknown id, Refused when the element
    // is gone, covered or will not take the input.
    static foundation::Result<void> perform(const InputCommand& command, const ScreenDescription& madeOn,
                                            const ScreenDescription& current, const Environment& environment);

private:
    static foundation::Result<void> performChrome(const InputCommand& command,
                                                  const Environment& environment);
    static foundation::Result<const ScreenTarget*> resolve(const InputCommand& command,
                                                           const ScreenDescription& madeOn);
    static foundation::Result<void> performOn(const InputCommand& command, const ScreenTarget& target);
    static foundation::Result<void> tap(const InputCommand& command, const ScreenTarget& target);
    static foundation::Result<void> set(const InputCommand& command, const ScreenTarget& target);
    static foundation::Result<void> type(const InputCommand& command, const ScreenTarget& target);
    static foundation::Result<void> editRow(const InputCommand& command, const ScreenTarget& target);
    static foundation::Result<void> scroll(const InputCommand& command, const ScreenTarget& target);
};

} // namespace display
