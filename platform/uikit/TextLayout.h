#pragma once

// How a text breaks into lines at a width, as the system lays out a wrapping label: the
// advances of the fonts that draw it (the system's sans-serif font, and its Han font for
// what that lacks, as fontconfig finds them, which is where the display's browser finds
// its fonts too), lines broken after spaces and between any two Han characters, and a
// word longer than a line broken where it must.

#include "platform/uikit/UIFont.h"

#include <string_view>

class TextLayout {
public:
    // How many lines the text takes at `width` points; 0 for an empty text.
    static int lineCount(std::string_view text, const UIFont& font, double width);
};
