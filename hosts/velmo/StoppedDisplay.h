#pragma once

// What the display's address says once the launcher has given up on the device (a host
// that keeps crashing, a bus it cannot bring back): for a grace period, every request
// is answered 503 with {"stopped": "<the reason>"} as JSON, so the page can say that the
// device stopped and why instead of reconnecting for ever. The port stays the
// launcher's meanwhile.

#include <chrono>
#include <string>

namespace launcher::stoppeddisplay {

inline constexpr std::chrono::seconds gracePeriod{30};

// Answers on the listening socket until the grace period ends or SIGINT or SIGTERM
// arrives through `signals` (a signalfd; -1: none).
void answer(int listeningSocket, const std::string& reason, int signals,
            std::chrono::milliseconds grace = gracePeriod);

} // namespace launcher::stoppeddisplay
