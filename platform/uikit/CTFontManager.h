#pragma once

// The process's font manager: a font file is loaded, registered for this process and
// known by its PostScript name from then on, for the rest of the process. UIFont's
// fontWithName finds it by that name, and the display serves the file it came from.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CTFontManager {
public:
    // Loads the font file at the device path (resolved in the device root) and registers
    // it with fontconfig for this process. The font's PostScript name; nullopt when the
    // file does not load as a font or has no such name. Registering the same font again
    // changes nothing and gives the same name.
    static std::optional<std::string> registerFontFile(std::string_view devicePath);

    // The host file of a registered font, by its PostScript name.
    static std::optional<std::filesystem::path> fileOfRegisteredFont(std::string_view postScriptName);
};
