/*
 * Turns measurements into short texts and prints a row as one line, flushed at once so that it
 * keeps its place among other output even through a pipe.
 */
#include "bench/support/Figure.h"

#include <cstdio>

namespace bench {

void Figure::print() const {
    // Three states: a row without a goal leaves the verdict blank rather than "missed".
    const char* verdict = !met ? "" : *met ? "met" : "missed";
    std::printf("figure: %s | %s | %s | %s | %s | %s\n", what.c_str(), figure.c_str(), peer.c_str(),
                ratio.c_str(), goal.c_str(), verdict);
    std::fflush(stdout);
}

std::string Figure::time(double microseconds) {
    if (microseconds >= 1e6)
        return number(microseconds / 1e6, 2) + " s";
    // Decimals shrink as the value grows, keeping three digits: 4560 gives "4.56 ms", 45600 "45.6
    // ms" and 456000 "456 ms".
    if (microseconds >= 1000)
        return number(microseconds / 1000, microseconds >= 100000  ? 0
                                           : microseconds >= 10000 ? 1
                                                                   : 2) +
               " ms";
    return number(microseconds, 1) + " µs";
}

std::string Figure::number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace bench
