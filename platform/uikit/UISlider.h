#pragma once

// A slider between a minimum and a maximum value.

#include "platform/uikit/UIControl.h"

class UISlider : public UIControl {
public:
    UISlider();

    double value() const { return value_; }
    // Clamped to the range.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // Input: the user drags the thumb to a value; a value-changed event follows.
    void userSetValue(double value);

private:
    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
};
