#pragma once

// The bar at the top of a navigation controller. A property the bar has not set comes
// from the bar type's appearance proxy, then from the platform's default.

#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>

class UIImage;

class UINavigationBar : public UIView {
public:
    // The appearance proxy: what every bar shows unless it sets its own.
    struct Appearance {
        std::optional<UIColor> barTintColor;
        std::optional<UIColor> tintColor;
        std::shared_ptr<UIImage> shadowImage;
        std::optional<bool> translucent;
    };
    static Appearance& appearance();

    UINavigationBar();

    // The bar's background colour; none is the platform's translucent default.
    std::optional<UIColor> barTintColor() const;
    void setBarTintColor(std::optional<UIColor> color);
    // The colour of the bar's items and back button.
    UIColor tintColor() const override;
    // The hairline under the bar; an empty image hides it, none shows the default line.
    std::shared_ptr<UIImage> shadowImage() const;
    void setShadowImage(std::shared_ptr<UIImage> image);
    bool isTranslucent() const;
    void setTranslucent(bool translucent);

private:
    std::optional<UIColor> barTintColor_;
    std::shared_ptr<UIImage> shadowImage_;
    std::optional<bool> translucent_;
};
