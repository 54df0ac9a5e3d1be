/*
 * Keeps the value inside the range by passing it through setValue again whenever a bound changes.
 */
#include "platform/uikit/UISlider.h"

#include "platform/uikit/VisibleChange.h"

#include <algorithm>

UISlider::UISlider() : UIControl(CGRect(0, 0, 200, 31)) {}

void UISlider::setValue(double value, bool) {
    // std::clamp needs its low bound not above its high one. With minimum 5 and maximum 1, both
    // limits become 5.
    uikit::setVisibleValue(value_, std::clamp(value, minimum_, std::max(minimum_, maximum_)));
}

void UISlider::setMinimumValue(double minimum) {
    minimum_ = minimum;
    setValue(value_);
}

void UISlider::setMaximumValue(double maximum) {
    maximum_ = maximum;
    setValue(value_);
}

void UISlider::userSetValue(double value) {
    if (!isEnabled()) {
        return;
    }
    setValue(value, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}
