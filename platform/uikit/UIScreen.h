#pragma once

// The device's screen: its size in points and its scale. The display sets both when
// the user picks phone or tablet, portrait or landscape.

#include "platform/uikit/UIGeometry.h"

class UIScreen {
public:
    static UIScreen& mainScreen();

    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1.0; }

private:
    UIScreen() = default;

    CGRect bounds_{0, 0, 390, 844};
    double scale_ = 3.0;
};
