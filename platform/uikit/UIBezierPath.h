#pragma once

// The one shape the screens draw: a rectangle with some of its corners rounded, used as
// a view's mask. The display clips the view to it.

#include "platform/uikit/UIGeometry.h"

struct UIBezierPath {
    CGRect rect;
    unsigned roundedCorners = 0; // UIRectCorner bits
    CGSize cornerRadii;

    static UIBezierPath bezierPathWithRoundedRect(CGRect rect, unsigned corners, CGSize cornerRadii) {
        return {rect, corners, cornerRadii};
    }
    bool operator==(const UIBezierPath&) const = default;
};
