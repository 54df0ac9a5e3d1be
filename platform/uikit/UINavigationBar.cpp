/*
 * Looks a property up in steps at each read: the bar's own value, then the shared proxy, then a
 * default. Because nothing is copied from the proxy, a later change to it reaches bars that have
 * no value of their own.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/uikit/UIImage.h"
#include "platform/uikit/VisibleChange.h"

UINavigationBar::Appearance& UINavigationBar::appearance() {
    static Appearance proxy;
    return proxy;
}

UINavigationBar::UINavigationBar() : UIView(CGRect(0, 0, 0, 44)) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
}

std::optional<UIColor> UINavigationBar::barTintColor() const {
    return barTintColor_ ? barTintColor_ : appearance().barTintColor;
}

void UINavigationBar::setBarTintColor(std::optional<UIColor> color) {
    uikit::setVisibleValue(barTintColor_, color);
}

UIColor UINavigationBar::tintColor() const {
    if (ownTintColor()) {
        return *ownTintColor();
    }
    // The proxy comes before the inherited lookup, so its colour wins over whatever
    // UIView::tintColor() would give.
    return appearance().tintColor ? *appearance().tintColor : UIView::tintColor();
}

std::shared_ptr<UIImage> UINavigationBar::shadowImage() const {
    return shadowImage_ ? shadowImage_ : appearance().shadowImage;
}

void UINavigationBar::setShadowImage(std::shared_ptr<UIImage> image) {
    uikit::setVisibleValue(shadowImage_, std::move(image));
}

bool UINavigationBar::isTranslucent() const {
    // The optional tells an explicit false from unset: a bar set to false stays opaque though the
    // proxy says true.
    if (translucent_) {
        return *translucent_;
    }
    return appearance().translucent.value_or(true);
}

void UINavigationBar::setTranslucent(bool translucent) {
    uikit::setVisibleValue(translucent_, translucent);
}
