#pragma once

// The home-screen icon of a demo application: a square with a diagonal gradient and a
// light disc, in colours chosen from the app's name, so every app looks different and
// the same app looks the same on every boot.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace device::demoappicon {

// The file the demo Info.plist files name ("AppIcon60x60" at twice the scale).
inline constexpr std::string_view fileName = "AppIcon60x60@2x.png";
inline constexpr int size = 120;

// RGBA rows, size × size.
std::vector<std::uint8_t> pixels(std::string_view name);
// The icon as a PNG file's bytes.
std::string png(std::string_view name);

} // namespace device::demoappicon
