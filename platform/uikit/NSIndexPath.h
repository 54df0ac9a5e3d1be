#pragma once

// A row of a table: its section and its row within that section.

#include <compare>

struct NSIndexPath {
    int section = 0;
    int row = 0;

    static NSIndexPath indexPathForRow(int row, int section) { return {section, row}; }
    auto operator<=>(const NSIndexPath&) const = default;
};
