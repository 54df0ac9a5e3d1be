/*
 * Plain value types whose members start at zero and are compared exactly, without a tolerance. A
 * rectangle stores just its origin and size and computes its edges on demand, so changing either
 * leaves nothing out of date.
 */
#pragma once

// Points, sizes and rectangles in points, as UIKit measures them.

struct CGPoint {
    double x = 0;
    double y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    double width = 0;
    double height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    constexpr CGRect(CGPoint origin, CGSize size) : origin(origin), size(size) {}

    double minY() const { return origin.y; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Both comparisons are strict, so touching edges do not count: a rectangle from 10 to 30 meets
    // the band 29 to 40 but not 30 to 40.
    bool intersectsVertically(double top, double bottom) const { return minY() < bottom && maxY() > top; }
    bool operator==(const CGRect&) const = default;
};

// Which corners a rounded shape rounds (a bit mask, as UIKit's).
enum UIRectCorner : unsigned {
    UIRectCornerTopLeft = 1u << 0,
    UIRectCornerTopRight = 1u << 1,
    UIRectCornerBottomLeft = 1u << 2,
    UIRectCornerBottomRight = 1u << 3,
    UIRectCornerAllCorners = 0xFu,
};
