#pragma once

// A change of the device's language as Settings makes it: the choice goes into the global
// preferences, "Setting Language…" shows, and the user interface restarts (a respring, through the device's
// killall of backboardd), so every app comes back in the new language, Settings at its first screen, with the
// display on the same address.

#include <string>

namespace languageswitch {

// False for a language the device does not offer or that cannot be stored. The
// restart follows a moment later, so the display answers the change first; choosing
// the language the device shows changes nothing.
bool change(const std::string& language);

} // namespace languageswitch
