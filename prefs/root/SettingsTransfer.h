#pragma once

// The sources and the target of the settings transfer, apart from the screens: the
// share sheet's item (the main preference file, exactly as stored), a picked document,
// and the preset download. Every import source yields the imported dictionary, or none
// when nothing could be read as a dictionary.

#include "contract/Names.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace settingstransfer {

// The raw bytes of the last successful download; nothing else reads them.
inline constexpr const char* presetCopyPath = contract::presetCopyFile;
// The key of the bundle's Info.plist that may name the whole preset address.
inline constexpr const char* presetAddressKey = "VLMPresetServerURL";
inline constexpr const char* defaultPresetAddress = "http://127.0.0.1:88/lan.kavor.velmo.prefs.plist";
// The document type the picker offers.
inline constexpr const char* propertyListType = "com.apple.property-list";

// The share sheet's one item: the main preference file's address, which the display
// offers for download.
std::string exportItem();
// False until the main preference file exists, so there is nothing to share.
bool hasExportItem();

// The first picked document's dictionary; none when there is no first address, when
// it is no "file://" address of a device path, or when the file holds no dictionary.
// The picker's copies in the app's inbox are removed once read, so picks do not pile
// up there.
std::optional<foundation::Dictionary> readPickedDocument(const std::vector<std::string>& urls);

// The bundle's preset address, else the default.
std::string presetAddress();
// Downloads the preset, bounded in time and size, on the calling thread. An error when
// no data came back; the preset copy then keeps its contents. Otherwise the body
// replaces the preset copy, whatever it holds, and the value is the body's dictionary,
// or none: never an older copy that a failed replacement left.
foundation::Result<std::optional<foundation::Dictionary>> downloadPreset();

} // namespace settingstransfer
