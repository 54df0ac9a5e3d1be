#pragma once

// Loading the contents of an http or https address through libcurl. Other schemes are
// refused, and so is a redirect to one; at most five redirects are followed. Every
// transfer is bounded in time and size, and an HTTP error status counts as no data.

#include "platform/foundation/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace foundation {

class URLLoader {
public:
    struct Limits {
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
        std::chrono::milliseconds totalTimeout = std::chrono::seconds(30);
        std::size_t maximumSize = 16 * 1024 * 1024;
        long maximumRedirects = 5;
    };
    using Completion = std::function<void(Result<std::string> body)>;

    // The loader with the default limits.
    static const URLLoader& shared();

    URLLoader();
    explicit URLLoader(Limits limits);
    const Limits& limits() const { return limits_; }

    // Blocks the calling thread until the body arrives or the transfer fails.
    Result<std::string> contentsOfURL(const std::string& url) const;

    // Loads on the global background queue and calls completion there, never on the
    // caller's thread. The task keeps its own copy of the limits and of completion.
    void dataTask(std::string url, Completion completion) const;

private:
    Limits limits_;
};

} // namespace foundation
