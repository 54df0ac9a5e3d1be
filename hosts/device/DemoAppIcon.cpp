/*
 * Derives a picture from nothing but a name: the text's hash picks a hue, the hue gives two
 * gradient colours, and white is mixed in near the centre. Channels stay as doubles in [0, 1]
 * until the last step rounds them to bytes. The PNG form encodes those same rows in memory, and no
 * state is kept between calls.
 */
#include "hosts/device/DemoAppIcon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stb_image_write.h>
#include <string>

namespace device::demoappicon {

namespace {

using Colour = std::array<double, 3>;

std::uint32_t hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    // Reading bytes as unsigned keeps the hash the same where plain char is signed; the product
    // wraps modulo 2^32.
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

// Hue in degrees, saturation and value in [0, 1].
Colour fromHsv(double hue, double saturation, double value) {
    double chroma = value * saturation;
    double sector = std::fmod(hue / 60.0, 6.0);
    // The second strongest channel. For hue 30, saturation 0.55 and value 0.98, chroma is 0.539
    // and sector 0.5, so this is 0.2695; after the final lift of 0.441 the colour is {0.98,
    // 0.7105, 0.441}.
    double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
    Colour colour{};
    switch (static_cast<int>(sector)) {
    case 0:
        colour = {chroma, second, 0};
        break;
    case 1:
        colour = {second, chroma, 0};
        break;
    case 2:
        colour = {0, chroma, second};
        break;
    case 3:
        colour = {0, second, chroma};
        break;
    case 4:
        colour = {second, 0, chroma};
        break;
    default:
        colour = {chroma, 0, second};
        break;
    }
    for (double& channel : colour)
        channel += value - chroma;
    return colour;
}

Colour mixed(const Colour& from, const Colour& to, double amount) {
    return {from[0] + (to[0] - from[0]) * amount, from[1] + (to[1] - from[1]) * amount,
            from[2] + (to[2] - from[2]) * amount};
}

} // namespace

std::vector<std::uint8_t> pixels(std::string_view name) {
    double hue = hashOf(name) % 360;
    Colour light = fromHsv(hue, 0.55, 0.98);
    // The hue wraps round the circle: 340 + 35 becomes 15.
    Colour dark = fromHsv(std::fmod(hue + 35, 360), 0.85, 0.72);
    Colour white{1, 1, 1};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour colour = mixed(light, dark, (x + y) / (2.0 * (size - 1)));
            // Distance is a fraction of the side, so the disc's radius is 0.24 × 120 = 28.8
            // pixels: full strength up to 27.8 pixels from the centre, none from 28.8.
            double distance = std::hypot(x - centre, y - centre) / size;
            // A soft edge of about one pixel keeps the disc smooth.
            double disc = std::clamp((0.24 - distance) * size, 0.0, 1.0);
            colour = mixed(colour, white, 0.85 * disc);
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<std::uint8_t>(std::lround(colour[channel] * 255));
            pixel[3] = 255;
        }
    }
    return rgba;
}

std::string png(std::string_view name) {
    std::vector<std::uint8_t> rgba = pixels(name);
    std::string bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &bytes, size, size, 4, rgba.data(), size * 4);
    return bytes;
}

} // namespace device::demoappicon
