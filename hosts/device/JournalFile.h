#pragma once

// The launcher's journal file as its readers see it (the Settings host's inspector,
// `velmo monitor --history`): the lines it holds now, oldest first, read from the current
// device root whether or not the device runs.

#include <string>
#include <vector>

namespace device::journalfile {

// Empty when there is no journal yet, or it cannot be read.
std::vector<std::string> lines();

} // namespace device::journalfile
