/*
 * Makes font values by starting from a regular system font and changing what differs, so a bold
 * font keeps an empty name and a named font is not marked bold.
 */
#include "platform/uikit/UIFont.h"

#include <utility>

UIFont UIFont::systemFontOfSize(double pointSize) {
    UIFont font;
    font.pointSize_ = pointSize;
    return font;
}

UIFont UIFont::boldSystemFontOfSize(double pointSize) {
    UIFont font = systemFontOfSize(pointSize);
    font.bold_ = true;
    return font;
}

UIFont UIFont::fontWithName(std::string fontName, double pointSize) {
    UIFont font = systemFontOfSize(pointSize);
    font.fontName_ = std::move(fontName);
    return font;
}

double UIFont::lineHeight() const {
    // The system font's ascender and descender together: 20.3 points at 17, 14.3 at 12.
    constexpr double lineHeightPerPoint = 1.193;
    // Uses the system font's ratio for named fonts too.
    return pointSize_ * lineHeightPerPoint;
}
