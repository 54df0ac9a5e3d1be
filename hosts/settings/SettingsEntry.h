#pragma once

// A row of the Settings app's list that opens a preference bundle, as an installed
// extension describes it in "/Library/PreferenceLoader/Preferences/<name>.plist":
// {entry = {bundle = VelmoPrefs; label = Velmo; icon = icon.png; ...}}. The file may hold
// the pane's rows itself ("items"), as entries of bundles without code do.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

struct SettingsEntry {
    static constexpr const char* folder = "/Library/PreferenceLoader/Preferences";

    // The label shown in the Settings list.
    std::string label;
    // The bundle's name: the folder "/Library/PreferenceBundles/<bundle>.bundle".
    std::string bundle;
    // A picture of the bundle by its file name, or an absolute device path; may be empty.
    std::string icon;
    // The entry file's name without ".plist".
    std::string fileName;

    // Nullopt when the file's "entry" lacks a label or a bundle that is a plain name, so
    // a malformed or hostile entry is skipped.
    static std::optional<SettingsEntry> fromDictionary(const foundation::Dictionary& file,
                                                       std::string fileName = {});
    // Every readable entry of the device's folder, in the order of their file names.
    static std::vector<SettingsEntry> installed();

    // The bundle's device path.
    std::string bundlePath() const;
    // The icon's device path; nullopt without one, or for a name that would leave the bundle.
    std::optional<std::string> iconPath() const;
};
