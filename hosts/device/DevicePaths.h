#pragma once

// Where the launcher installs this build's pieces in a device root, and the files it
// keeps there while the device runs. All are device paths, resolved in the root.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

inline constexpr std::string_view bundlePath = "/Library/PreferenceBundles/VelmoPrefs.bundle";
inline constexpr std::string_view settingsEntryFolderPath = "/Library/PreferenceLoader/Preferences";
inline constexpr std::string_view settingsEntryPath =
    "/Library/PreferenceLoader/Preferences/VelmoPrefs.plist";
inline constexpr std::string_view substrateModulePath =
    "/Library/MobileSubstrate/DynamicLibraries/VelmoApplist.dylib";
inline constexpr std::string_view substrateFilterPath =
    "/Library/MobileSubstrate/DynamicLibraries/VelmoApplist.plist";
inline constexpr std::string_view applicationsPath = "/Applications";
inline constexpr std::string_view killallPath = "/usr/bin/killall";
inline constexpr std::string_view backboarddPath = "/usr/libexec/backboardd";

// Kept by the launcher while the device runs.
inline constexpr std::string_view runFolderPath = "/var/run";
inline constexpr std::string_view lockPath = "/var/run/velmo.lock";
inline constexpr std::string_view ticketPath = "/var/run/velmo-display.json";
inline constexpr std::string_view backboarddPidPath = "/var/run/backboardd.pid";
inline constexpr std::string_view busFolderPath = "/var/run/velmo-bus";
// The launcher's journal of what the device did, kept across boots: its lines, and the
// bytes of the files its writes replaced and wrote, by the write's sequence.
inline constexpr std::string_view journalFolderPath = "/var/log/velmo";
inline constexpr std::string_view journalFileName = "journal.jsonl";
inline std::string journalVersionName(std::uint64_t sequence, bool after) {
    return "versions/" + std::to_string(sequence) + (after ? ".after" : ".before");
}

// The folders whose files the device's processes replace (preference domains, the
// Settings app's inbox of picked documents, the launcher's own files and journal), so a
// boot clears them of the temporary files that writers killed mid-write left.
inline constexpr std::string_view rewrittenFolderPaths[] = {
    "/var/mobile/Library/Preferences",
    "/var/mobile/tmp/com.apple.Preferences-Inbox",
    runFolderPath,
    journalFolderPath,
};

// Whether a path relative to the root is target itself or a folder on its way.
inline bool isOnTheWayTo(const std::filesystem::path& relative, const std::filesystem::path& target) {
    auto [end, unused] = std::mismatch(relative.begin(), relative.end(), target.begin(), target.end());
    return end == relative.end();
}

// The device root of a program installed at devicePath, found from the program's own
// host path ("<root>/usr/bin/killall" gives "<root>"); nullopt when it sits elsewhere.
inline std::optional<std::filesystem::path> rootOfInstalledProgram(const std::filesystem::path& program,
                                                                   std::string_view devicePath) {
    std::filesystem::path root = program;
    std::filesystem::path expected = std::filesystem::path(devicePath).relative_path();
    for (auto component = expected.end(); component != expected.begin();) {
        --component;
        if (root.filename() != *component)
            return std::nullopt;
        root = root.parent_path();
    }
    return root;
}

} // namespace device
