/*
 * Reads the journal from the device root and splits it into lines in file order, turning a failed
 * lookup or read into an empty list.
 */
#include "hosts/device/JournalFile.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"

#include <sstream>

namespace device::journalfile {

namespace {

// The journal holds at most 10,000 lines of at most 16 KiB.
constexpr std::size_t maximumJournalBytes = 256 * 1024 * 1024;

} // namespace

std::vector<std::string> lines() {
    std::vector<std::string> lines;
    auto file =
        foundation::DeviceRoot::resolve(std::string(journalFolderPath) + "/" + std::string(journalFileName));
    if (!file)
        return lines;
    auto bytes = foundation::FileSystem::read(*file, maximumJournalBytes);
    if (!bytes)
        return lines;
    std::istringstream text(*bytes);
    // Blank lines are kept, and so is a last line without a newline. Moving from line is fine
    // because getline clears it before each read.
    for (std::string line; std::getline(text, line);)
        lines.push_back(std::move(line));
    return lines;
}

} // namespace device::journalfile
