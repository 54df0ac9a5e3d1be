#pragma once

// System sounds: playing one is recorded with its identifier (the display's inspector
// lists it; 1519 is the short haptic tap).

#include <cstdint>

using SystemSoundID = std::uint32_t;

void AudioServicesPlaySystemSound(SystemSoundID sound);
