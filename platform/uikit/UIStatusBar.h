#pragma once

// The status bar's look that screens set: a foreground colour (none: the platform's).

#include "platform/uikit/UIColor.h"

#include <optional>

class UIStatusBar {
public:
    const std::optional<UIColor>& foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(std::optional<UIColor> color);

private:
    std::optional<UIColor> foregroundColor_;
};
