#pragma once

// An on/off switch. Its on-colour is its own, else the one of the appearance proxy
// restricted to the controllers it is contained in, else the general proxy's, else green.

#include "platform/uikit/UIControl.h"

#include <optional>
#include <typeindex>
#include <vector>

class UISwitch : public UIControl {
public:
    struct Appearance {
        std::optional<UIColor> onTintColor;
    };
    static Appearance& appearance();
    // The proxy for switches inside controllers of these classes, outermost first (each
    // contained in the one before). Classes match exactly, by typeid of the controller.
    static Appearance&
    appearanceWhenContainedInInstancesOfClasses(const std::vector<std::type_index>& containers);

    UISwitch();

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    UIColor onTintColor() const;
    void setOnTintColor(std::optional<UIColor> color);

    // Input: the user flips the switch; value-changed and primary-action events follow.
    void userSetOn(bool on);

private:
    std::optional<UIColor> containedAppearanceColor() const;

    bool on_ = false;
    std::optional<UIColor> onTintColor_;
};
