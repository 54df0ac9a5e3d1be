/*
 * Stores the colour through setVisibleValue; an empty optional clears it.
 */
#include "platform/uikit/UIStatusBar.h"

#include "platform/uikit/VisibleChange.h"

void UIStatusBar::setForegroundColor(std::optional<UIColor> color) {
    uikit::setVisibleValue(foregroundColor_, color);
}
