#pragma once

// `velmo monitor [--root DIR] [--kind KIND]... [--json] [--history]`: follows the running device's
// journal and prints every event as it is journaled (what any process of the device
// recorded: notifications, messages, file writes, sounds, haptics, URLs, spawns,
// processes starting and ending), one line each:
//
//   +UPTIME WALL-CLOCK PROCESS KIND NAME {details as JSON}
//   +12.345s 17:45:24.232 velmo-settings darwin-notification lan.kavor.velmo/TestBanner
//
// --kind (repeatable, or a comma-separated list) keeps only those kinds; --json prints
// each event as the journal holds it, one JSON object a line. --history prints what the
// journal holds first (the newest 10,000 events, across resprings and reboots), then
// follows on with no event left out or printed twice; for a stopped device it prints the
// journal and ends.

#include <string>
#include <vector>

namespace launcher::monitorcommand {

int main(const std::vector<std::string>& arguments);
// The text line of one journal line; a line that is not JSON stays as it is.
std::string textLine(const std::string& journalLine);

} // namespace launcher::monitorcommand
