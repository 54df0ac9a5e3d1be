/*
 * Resolves a colour for the given traits and writes it as CSS text, with every component clamped
 * to its range first.
 */
#include "platform/display/CssColor.h"

#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace display {

namespace {
// Rounds to the nearest step: 0.5 gives 127.5 and so 128, and 1.2 gives 255.
int channel(double component) {
    return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}
} // namespace

std::string cssColor(const UIColor& color, const UITraitCollection& traits) {
    const UIColor resolved = color.resolvedColorWithTraitCollection(traits);
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %.3g)", channel(resolved.red()),
                  channel(resolved.green()), channel(resolved.blue()),
                  std::clamp(resolved.alpha(), 0.0, 1.0));
    return text;
}

} // namespace display
