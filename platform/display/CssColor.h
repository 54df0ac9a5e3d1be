#pragma once

// Colours reach the page as CSS strings, resolved for the window's appearance.

#include <string>

class UIColor;
class UITraitCollection;

namespace display {

// "rgba(r, g, b, a)" with channels from 0 to 255 and alpha from 0 to 1.
std::string cssColor(const UIColor& color, const UITraitCollection& traits);

} // namespace display
