#pragma once

// The colour category UIColor(Hex): hexadecimal colour text made into colours, as the
// specifier files write their theme colours ("#6C5CE7") and the appearance rows their
// checkmark tint.

#include "platform/uikit/UIColor.h"

#include <string_view>

class UIColorHex {
public:
    // An optional "#", then 3, 4, 6 or 8 hexadecimal digits: RGB, RGBA, RRGGBB or
    // RRGGBBAA. The digits are read up to the first character that is not one, but the
    // length of the whole text (without the "#") picks the layout; any other length
    // gives a fully transparent colour.
    static UIColor colorFromHex(std::string_view text);
    // Always skips the first character, whatever it is, and reads RRGGBB from the rest;
    // opaque. The length is not consulted.
    static UIColor colorFromHexString(std::string_view text);
};
