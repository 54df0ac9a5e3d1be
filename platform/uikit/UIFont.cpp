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
