#pragma once

// An RGBA colour, components between 0 and 1. A dynamic colour (the system's label and
// background colours) has a second value for dark appearance.

#include "platform/uikit/UITraitCollection.h"

class UIColor {
public:
    constexpr UIColor() = default; // transparent black
    constexpr UIColor(double red, double green, double blue, double alpha = 1.0)
        : light_{red, green, blue, alpha}, dark_{red, green, blue, alpha} {}

    static UIColor colorWithRed(double red, double green, double blue, double alpha);
    static UIColor colorWithWhite(double white, double alpha);
    // A colour that shows `light` in light appearance and `dark` in dark appearance.
    static UIColor dynamicColor(const UIColor& light, const UIColor& dark);

    double red() const { return light_.red; }
    double green() const { return light_.green; }
    double blue() const { return light_.blue; }
    double alpha() const { return light_.alpha; }
    bool isDynamic() const { return !(light_ == dark_); }
    UIColor resolvedColorWithTraitCollection(const UITraitCollection& traits) const;
    UIColor colorWithAlphaComponent(double alpha) const;

    static UIColor clearColor();
    static UIColor whiteColor();
    static UIColor blackColor();
    static UIColor grayColor();
    static UIColor systemBlueColor();
    static UIColor systemGrayColor();
    static UIColor systemGreenColor();
    static UIColor systemRedColor();
    static UIColor labelColor();
    static UIColor secondaryLabelColor();
    static UIColor systemBackgroundColor();
    static UIColor systemGroupedBackgroundColor();
    static UIColor secondarySystemGroupedBackgroundColor();

    bool operator==(const UIColor&) const = default;

private:
    struct Components {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 0;
        bool operator==(const Components&) const = default;
    };
    Components light_;
    Components dark_;
};
