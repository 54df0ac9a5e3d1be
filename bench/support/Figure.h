#pragma once

// One row of the README's benchmark table: a figure, the peer measured beside it in the
// same run, and whether it met its goal. Every benchmark prints its rows as lines of
// their own ("figure: what | figure | peer | ratio | goal | verdict"), which
// scripts/bench collects into the table.

#include <optional>
#include <string>

namespace bench {

struct Figure {
    std::string what;
    std::string figure;
    std::string peer;  // empty without a peer
    std::string ratio; // empty without a peer
    std::string goal;  // empty without a goal
    std::optional<bool> met;

    void print() const;

    // "12.3 µs", "4.56 ms" or "1.23 s", whichever reads best.
    static std::string time(double microseconds);
    static std::string number(double value, int decimals);
};

} // namespace bench
