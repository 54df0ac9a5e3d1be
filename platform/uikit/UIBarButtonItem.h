#pragma once

// A button of a navigation bar: a title, a style and the action it runs when tapped.

#include "platform/uikit/UIColor.h"

#include <functional>
#include <optional>
#include <string>

enum class UIBarButtonItemStyle : int { Plain = 0, Done = 2 };

class UIBarButtonItem {
public:
    using Action = std::function<void(UIBarButtonItem& item)>;

    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    UIBarButtonItemStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color);

    // Input: the user taps the button.
    void userTap();

private:
    std::string title_;
    UIBarButtonItemStyle style_;
    Action action_;
    bool enabled_ = true;
    std::optional<UIColor> tintColor_;
};
